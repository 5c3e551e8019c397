/*
 * Converts mail categories to and from JSON and supplies the built-in list. Writing and reading
 * use the same five keys, so an object written here can be read back unchanged. Reading reports a
 * bad value by returning nullopt, and the array form passes its elements to the shared JSON
 * helper. The built-in list is made on first use and then handed out by reference.
 */
#include "Core/Models/MailCategory.h"

#include "Core/Support/Json.h"

namespace Corvelle {

namespace {

// Keeps an absent key apart from an empty text: value() yields an undefined value for a missing
// key, which isString() refuses, whereas "" comes back as a present but empty string.
std::optional<QString> stringOf(const QJsonObject& o, const QString& key)
{
    const QJsonValue v = o.value(key);
    if (!v.isString())
        return std::nullopt;
    return v.toString();
}

} // namespace

QJsonObject MailCategory::toJson() const
{
    // QUuid writes lower-case digits, hence toUpper(); fromJson takes either case, since QUuid
    // parses hexadecimal digits without regard to it.
    return QJsonObject{
        {QStringLiteral("id"), id.toString(QUuid::WithoutBraces).toUpper()},
        {QStringLiteral("name"), name},
        {QStringLiteral("symbol"), symbol},
        {QStringLiteral("details"), details},
        {QStringLiteral("isActive"), isActive},
    };
}

std::optional<MailCategory> MailCategory::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    const auto idText = stringOf(o, QStringLiteral("id"));
    const auto name = stringOf(o, QStringLiteral("name"));
    const auto symbol = stringOf(o, QStringLiteral("symbol"));
    const auto details = stringOf(o, QStringLiteral("details"));
    const QJsonValue active = o.value(QStringLiteral("isActive"));
    // Empty texts pass, but isActive must be a JSON boolean: 1 or "true" rejects the whole
    // category.
    if (!idText || !name || !symbol || !details || !active.isBool())
        return std::nullopt;
    // Only the canonical 36-character form, as a typed decoder of a UUID accepts.
    if (idText->size() != 36)
        return std::nullopt;
    const QUuid id = QUuid::fromString(*idText);
    // fromString() answers unreadable text with the null UUID, which is also the correct result
    // for the all-zero text. Comparing the text tells the two apart, so only the unreadable one is
    // refused.
    if (id.isNull() && *idText != QStringLiteral("00000000-0000-0000-0000-000000000000"))
        return std::nullopt;
    return MailCategory{id, *name, *symbol, *details, active.toBool()};
}

std::optional<QList<MailCategory>> MailCategory::fromJsonArray(const QJsonArray& array)
{
    return Json::fromArray<MailCategory>(array);
}

const QList<MailCategory>& MailCategory::defaults()
{
    // The lambda runs once, on the first call, and C++ makes that initialisation thread-safe. The
    // ids differ from one run to the next, so an id kept from an earlier run matches none of
    // these.
    static const QList<MailCategory> categories = [] {
        struct Row
        {
            const char* name;
            const char* symbol;
            const char* details;
        };
        static const Row rows[] = {
            {"Immobilier", "house", "Biens, visites, mandats, locations, ventes, travaux sur un bien."},
            {"Devis", "doc.text.magnifyingglass", "Demande ou envoi d'un devis, d'une estimation de prix."},
            {"Factures", "doc.plaintext", "Facture émise ou reçue, relance de paiement, reçu."},
            {"Comptabilité", "sum", "Expert-comptable, bilan, TVA, déclarations, notes de frais."},
            {"Banque", "building.columns", "Banque, relevés, virements, prêts, cartes."},
            {"Clients", "person.2", "Échange avec un client hors devis et facture."},
            {"Fournisseurs", "shippingbox", "Échange avec un fournisseur ou un prestataire."},
            {"Partenariats", "link", "Proposition ou suivi de partenariat, collaboration."},
            {"Professionnel", "briefcase", "Courrier professionnel qui n'entre dans aucune autre catégorie."},
            {"Personnel", "heart", "Famille, amis, vie privée."},
            {"Rendez-vous", "calendar",
             "Proposition, confirmation ou report d'un rendez-vous ou d'une réunion."},
            {"Administratif", "building.2", "Administration, impôts, assurances, contrats, démarches."},
            {"Publicité", "megaphone", "Lettre d'information, promotion, démarchage commercial."},
            {"Notifications", "bell", "Message automatique d'un service : alerte, confirmation, code."},
            {"Autres", "tray", "Tout ce qui n'entre dans aucune autre catégorie."},
        };
        QList<MailCategory> list;
        for (const Row& row : rows) {
            // Values follow the field order of MailCategory. Three neighbouring fields are
            // QString, so swapping two of them would still compile. fromUtf8 keeps the accented
            // letters intact.
            list.append(MailCategory{QUuid::createUuid(), QString::fromUtf8(row.name),
                                     QString::fromUtf8(row.symbol), QString::fromUtf8(row.details), true});
        }
        return list;
    }();
    return categories;
}

} // namespace Corvelle
