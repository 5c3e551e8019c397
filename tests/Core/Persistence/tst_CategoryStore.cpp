/*
 * Checks the list of mail categories and the map from a category to its destination folder, as
 * kept by a store on top of recorded in-memory defaults. Stored categories are read as JSON bytes,
 * and unreadable or empty data gives way to the fifteen built-in ones. Changes to the list live
 * only in the store that received them, while setDestination() writes the whole map under one key
 * at each call. Tests seed the defaults before building a store, and build another on the same
 * defaults to see what would outlast the process.
 */
#include "Core/Models/CategoryStore.h"
#include "Core/Support/Json.h"
#include "RecordingDefaults.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

using namespace Corvelle;

namespace {

// Reduces a list to its names, keeping the order, so that two lists can be compared without regard
// to ids, symbols or the active flag.
QStringList names(const QList<MailCategory>& categories)
{
    QStringList result;
    for (const MailCategory& c : categories)
        result << c.name;
    return result;
}

// The order is part of what is checked. Tests below address categories by position, for instance
// 12 for "Publicité", so a category inserted here or in the built-in list shifts those numbers.
const QStringList kBuiltIn{
    QStringLiteral("Immobilier"),   QStringLiteral("Devis"),         QStringLiteral("Factures"),
    QStringLiteral("Comptabilité"), QStringLiteral("Banque"),        QStringLiteral("Clients"),
    QStringLiteral("Fournisseurs"), QStringLiteral("Partenariats"),  QStringLiteral("Professionnel"),
    QStringLiteral("Personnel"),    QStringLiteral("Rendez-vous"),   QStringLiteral("Administratif"),
    QStringLiteral("Publicité"),    QStringLiteral("Notifications"), QStringLiteral("Autres"),
};

// Builds a JSON array with one category whose last fields come from the tail. The tail has to
// start with its own comma, as in ,"isActive":true and is followed by the closing brace and
// bracket. An empty tail gives valid JSON that lacks isActive.
QByteArray categoryJson(const char* tail)
{
    return QByteArray(
               R"([{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","name":"Perso","symbol":"heart","details":"d")") +
           tail + "}]";
}

} // namespace

// Each test makes its own defaults and store. What they share is the built-in list, so a test that
// alters categories works on its own copy of that list.
class TestCategoryStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The stored value is a QVariant because its type is under test too: the same JSON is accepted
    // as a QByteArray and refused as a QString.
    void storedCategories_fallBackToTheBuiltInOnes_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QStringList>("expected");
        // An invalid QVariant means that the test seeds nothing at all.
        QTest::addRow("absent") << QVariant() << kBuiltIn;
        // A readable but empty list also counts as nothing stored, so a store never starts without
        // categories.
        QTest::addRow("empty array") << QVariant(QByteArray("[]")) << kBuiltIn;
        QTest::addRow("not JSON") << QVariant(QByteArray("{")) << kBuiltIn;
        // The JSON itself is complete here, and only its being text instead of bytes makes it
        // unusable.
        QTest::addRow("not data") << QVariant(QString::fromLatin1(categoryJson(R"(,"isActive":true)")))
                                  << kBuiltIn;
        // A missing flag is not taken as active or inactive: the stored category is refused. The
        // next row shows that the number 1 does not pass for true either.
        QTest::addRow("one element lacks isActive") << QVariant(categoryJson("")) << kBuiltIn;
        QTest::addRow("isActive of another type") << QVariant(categoryJson(R"(,"isActive":1)")) << kBuiltIn;
        // All fields are present, so the id, which is not a UUID, is the only reason for refusing
        // this one.
        QTest::addRow("bad id")
            << QVariant(
                   QByteArray(R"([{"id":"x","name":"Perso","symbol":"s","details":"d","isActive":true}])"))
            << kBuiltIn;
        // The category is switched off and still expected, since categories() lists inactive ones
        // too and only active() leaves them out.
        QTest::addRow("valid") << QVariant(categoryJson(R"(,"isActive":false)"))
                               << QStringList{QStringLiteral("Perso")};
    }
    void storedCategories_fallBackToTheBuiltInOnes()
    {
        QFETCH(QVariant, stored);
        QFETCH(QStringList, expected);
        RecordingDefaults defaults;
        // Skipping the seed keeps the key truly absent, instead of present with an invalid value.
        if (stored.isValid())
            defaults.seed(QStringLiteral("categories"), stored);
        CategoryStore store(defaults);
        QCOMPARE(names(store.categories()), expected);
        // The built-in list stands in for unreadable data in memory only, so the stored value is
        // not overwritten by reading it.
        QCOMPARE(defaults.takeWrites(), QStringList());
    }

    void builtInCategories_areActiveWithDistinctIdsAndSymbols()
    {
        const QList<MailCategory>& all = MailCategory::defaults();
        QCOMPARE(all.size(), 15);
        // A set keeps one copy of equal ids, so its size can reach 15 only if no two categories
        // share one.
        QSet<QUuid> ids;
        for (const MailCategory& c : all) {
            QVERIFY(c.isActive);
            ids.insert(c.id);
        }
        QCOMPARE(ids.size(), 15);
        QCOMPARE(all.at(1).symbol, QStringLiteral("doc.text.magnifyingglass"));
        QCOMPARE(all.at(13).details,
                 QStringLiteral("Message automatique d'un service : alerte, confirmation, code."));
        // Same identities for the whole process.
        QCOMPARE(MailCategory::defaults().first().id, all.first().id);
        // Writing the list to JSON and reading it back must give equal categories, which is what a
        // stored list relies on.
        QCOMPARE(MailCategory::fromJsonArray(Json::toArray(all)), all);
    }

    // The descriptions go into the classification prompt word for word.
    void builtInCategories_carryTheirSymbolAndDescription_data()
    {
        // Position in the built-in list. The row's own label serves as the expected name, so it
        // must be spelled exactly like the category, accents included.
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("details");
        QTest::addRow("Immobilier")
            << 0 << QStringLiteral("house")
            << QStringLiteral("Biens, visites, mandats, locations, ventes, travaux sur un bien.");
        QTest::addRow("Devis") << 1 << QStringLiteral("doc.text.magnifyingglass")
                               << QStringLiteral("Demande ou envoi d'un devis, d'une estimation de prix.");
        QTest::addRow("Factures") << 2 << QStringLiteral("doc.plaintext")
                                  << QStringLiteral("Facture émise ou reçue, relance de paiement, reçu.");
        QTest::addRow("Comptabilité")
            << 3 << QStringLiteral("sum")
            << QStringLiteral("Expert-comptable, bilan, TVA, déclarations, notes de frais.");
        QTest::addRow("Banque") << 4 << QStringLiteral("building.columns")
                                << QStringLiteral("Banque, relevés, virements, prêts, cartes.");
        QTest::addRow("Clients") << 5 << QStringLiteral("person.2")
                                 << QStringLiteral("Échange avec un client hors devis et facture.");
        QTest::addRow("Fournisseurs") << 6 << QStringLiteral("shippingbox")
                                      << QStringLiteral("Échange avec un fournisseur ou un prestataire.");
        QTest::addRow("Partenariats")
            << 7 << QStringLiteral("link")
            << QStringLiteral("Proposition ou suivi de partenariat, collaboration.");
        QTest::addRow("Professionnel")
            << 8 << QStringLiteral("briefcase")
            << QStringLiteral("Courrier professionnel qui n'entre dans aucune autre catégorie.");
        QTest::addRow("Personnel") << 9 << QStringLiteral("heart")
                                   << QStringLiteral("Famille, amis, vie privée.");
        QTest::addRow("Rendez-vous")
            << 10 << QStringLiteral("calendar")
            << QStringLiteral("Proposition, confirmation ou report d'un rendez-vous ou d'une réunion.");
        QTest::addRow("Administratif")
            << 11 << QStringLiteral("building.2")
            << QStringLiteral("Administration, impôts, assurances, contrats, démarches.");
        // Position 12, the category that the tests on active() switch off.
        QTest::addRow("Publicité") << 12 << QStringLiteral("megaphone")
                                   << QStringLiteral(
                                          "Lettre d'information, promotion, démarchage commercial.");
        QTest::addRow("Notifications")
            << 13 << QStringLiteral("bell")
            << QStringLiteral("Message automatique d'un service : alerte, confirmation, code.");
        // Position 14 is the last of the fifteen.
        QTest::addRow("Autres") << 14 << QStringLiteral("tray")
                                << QStringLiteral("Tout ce qui n'entre dans aucune autre catégorie.");
    }
    void builtInCategories_carryTheirSymbolAndDescription()
    {
        QFETCH(int, index);
        QFETCH(QString, symbol);
        QFETCH(QString, details);
        const MailCategory& category = MailCategory::defaults().at(index);
        // The label comes back as raw bytes. They have to be decoded as UTF-8, because a Latin-1
        // reading would garble names such as "Comptabilité" or "Publicité".
        QCOMPARE(category.name, QString::fromUtf8(QTest::currentDataTag()));
        QCOMPARE(category.symbol, symbol);
        QCOMPARE(category.details, details);
    }

    void active_leavesOutTheCategoriesSwitchedOff()
    {
        QList<MailCategory> list = MailCategory::defaults();
        // The list is a copy, so switching "Publicité" off here leaves the built-in categories as
        // they are.
        list[12].isActive = false;
        RecordingDefaults defaults;
        // Seeds the form the store accepts, compact JSON as bytes. A QJsonArray or a text would
        // not match the stored type.
        defaults.seed(QStringLiteral("categories"),
                      QJsonDocument(Json::toArray(list)).toJson(QJsonDocument::Compact));
        CategoryStore store(defaults);
        QCOMPARE(names(store.categories()), kBuiltIn);
        QStringList expected = kBuiltIn;
        // Taking out position 12 alone also checks that the other fourteen keep their order.
        expected.removeAt(12);
        QCOMPARE(names(store.active()), expected);
        QCOMPARE(defaults.takeWrites(), QStringList());
    }

    // Switched off while the application runs, "Publicité" leaves the active list until the next launch.
    void switchingOff_lastsOnlyForTheProcess()
    {
        RecordingDefaults defaults;
        CategoryStore store(defaults);
        QSignalSpy changed(&store, &CategoryStore::categoriesChanged);
        QList<MailCategory> list = store.categories();
        QCOMPARE(list.size(), kBuiltIn.size());
        list[12].isActive = false;
        store.setCategories(list);
        // Setting an equal list a second time changes nothing, hence the single signal expected
        // next.
        store.setCategories(list);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(names(store.categories()), kBuiltIn);
        QStringList expected = kBuiltIn;
        expected.removeAt(12);
        QCOMPARE(names(store.active()), expected);
        QCOMPARE(defaults.takeWrites(), QStringList());
        // A new store on the same defaults finds no stored list and has every category active
        // again.
        QCOMPARE(names(CategoryStore(defaults).active()), kBuiltIn);
    }

    // An entry's key is the account name, the separator character 0x1F and the category name. An
    // empty account gives a key that starts with the separator, so the same category can have one
    // destination for each account.
    void destinations_areKeptPerAccountAndWrittenWhole()
    {
        RecordingDefaults defaults;
        CategoryStore store(defaults);
        store.setDestination(QStringLiteral("Compta/2026"), QStringLiteral("Factures"), QString());
        store.setDestination(QStringLiteral("Pro/Factures"), QStringLiteral("Factures"),
                             QStringLiteral("Travail"));
        // A list of two equal entries: each call writes the one shared key again, with the whole
        // map in it.
        QCOMPARE(defaults.takeWrites(), QStringList(2, QStringLiteral("set categoryDestinations")));
        const StringMap written = *defaults.stringMapValue(QStringLiteral("categoryDestinations"));
        // The literal is split after \x1f because a hexadecimal escape takes in every hex digit
        // that follows. Unsplit, the "Fac" of "Factures" would be read as part of the character
        // code.
        QCOMPARE(written.value(QStringLiteral("\x1f"
                                              "Factures")),
                 QStringLiteral("Compta/2026"));
        QCOMPARE(written.value(QStringLiteral("Travail\x1f"
                                              "Factures")),
                 QStringLiteral("Pro/Factures"));

        QCOMPARE(store.destination(QStringLiteral("Factures"), QString()), QStringLiteral("Compta/2026"));
        // The lookup is exact: an account without an entry gets nothing, and the destination kept
        // for the empty account does not stand in for it.
        QCOMPARE(store.destination(QStringLiteral("Factures"), QStringLiteral("Autre")), std::nullopt);

        // No destination takes out one entry. The log shows "set" and not "remove", as the map,
        // with the entry of "Travail" still in it, is written again.
        store.setDestination(std::nullopt, QStringLiteral("Factures"), QString());
        QCOMPARE(defaults.takeWrites(), QStringList{QStringLiteral("set categoryDestinations")});
        QCOMPARE(defaults.stringMapValue(QStringLiteral("categoryDestinations"))->keys(),
                 QStringList{QStringLiteral("Travail\x1f"
                                            "Factures")});
        QCOMPARE(CategoryStore(defaults).destination(QStringLiteral("Factures"), QStringLiteral("Travail")),
                 QStringLiteral("Pro/Factures"));
    }

    // Set directly, the map is used at once, announced when it changes and never written.
    void destinations_setDirectly_areNotPersisted()
    {
        RecordingDefaults defaults;
        CategoryStore store(defaults);
        QSignalSpy changed(&store, &CategoryStore::destinationsChanged);
        const StringMap map{{QStringLiteral("Travail\x1f"
                                            "Factures"),
                             QStringLiteral("Pro/Factures")}};
        store.setDestinations(map);
        store.setDestinations(map);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(store.destinations(), map);
        // The lookup puts account and category together in the same way as the key above, so it
        // finds an entry that did not come through setDestination().
        QCOMPARE(store.destination(QStringLiteral("Factures"), QStringLiteral("Travail")),
                 QStringLiteral("Pro/Factures"));
        QCOMPARE(defaults.takeWrites(), QStringList());
        QVERIFY(CategoryStore(defaults).destinations().isEmpty());
    }

    void destinations_withANonTextValueAreDiscardedWhole()
    {
        RecordingDefaults defaults;
        // The entry for "A" is a proper text and the one for "B" is a number. The number makes the
        // entire map unreadable.
        defaults.seed(QStringLiteral("categoryDestinations"), QVariantMap{{QStringLiteral("\x1f"
                                                                                          "A"),
                                                                           QStringLiteral("x")},
                                                                          {QStringLiteral("\x1f"
                                                                                          "B"),
                                                                           3}});
        const CategoryStore store(defaults);
        QVERIFY(store.destinations().isEmpty());
        // "A" would be valid by itself, but it is lost with the map, so its category has no
        // destination.
        QCOMPARE(store.destination(QStringLiteral("A"), QString()), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestCategoryStore)
#include "tst_CategoryStore.moc"
