#include "Core/Mail/CleanupAnalyzer.h"

#include "Core/Mail/MailTypes.h"
#include "Core/Support/Text.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Corvelle::CleanupAnalyzer {

namespace {

QSet<QString> setOf(const QStringList& list)
{
    return QSet<QString>(list.cbegin(), list.cend());
}

const QSet<QString>& strongSet()
{
    static const QSet<QString> set = setOf(promoSenderStrong());
    return set;
}

const QSet<QString>& weakSet()
{
    static const QSet<QString> set = setOf(promoSenderWeak());
    return set;
}

// Decimal integer with optional sign; else a real ("," read as ".") truncated toward zero.
std::optional<qint64> readNumber(const QString& text)
{
    if (const auto strict = Text::parseStrictInt(text))
        return strict;
    QString real = text;
    real.replace(QLatin1Char(','), QLatin1Char('.'));
    // sign, digits, optional fraction, optional exponent; nothing else (no spaces, no "inf"/"nan")
    qsizetype i = 0;
    const qsizetype n = real.size();
    auto isDigit = [&](qsizetype k) { return k < n && real.at(k) >= QLatin1Char('0') && real.at(k) <= QLatin1Char('9'); };
    if (i < n && (real.at(i) == QLatin1Char('+') || real.at(i) == QLatin1Char('-')))
        ++i;
    qsizetype digits = 0;
    while (isDigit(i)) {
        ++i;
        ++digits;
    }
    if (i < n && real.at(i) == QLatin1Char('.')) {
        ++i;
        while (isDigit(i)) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return std::nullopt;
    if (i < n && (real.at(i) == QLatin1Char('e') || real.at(i) == QLatin1Char('E'))) {
        ++i;
        if (i < n && (real.at(i) == QLatin1Char('+') || real.at(i) == QLatin1Char('-')))
            ++i;
        if (!isDigit(i))
            return std::nullopt;
        while (isDigit(i))
            ++i;
    }
    if (i != n)
        return std::nullopt;
    bool ok = false;
    const double value = real.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    const double truncated = std::trunc(value);
    // [-2^63, 2^63): both bounds are exact doubles.
    if (truncated < -9223372036854775808.0 || truncated >= 9223372036854775808.0)
        return std::nullopt;
    return static_cast<qint64>(truncated);
}

bool isLetterOrMark(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return false;
    }
}

// The local part's tokens: runs of letters (a combining mark stays with its letter); every other
// character separates, and empty tokens are dropped.
QStringList letterTokens(const QString& local)
{
    QStringList tokens;
    QString current;
    for (qsizetype i = 0; i < local.size(); ++i) {
        char32_t c = local.at(i).unicode();
        qsizetype width = 1;
        if (local.at(i).isHighSurrogate() && i + 1 < local.size() && local.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(local.at(i), local.at(i + 1));
            width = 2;
        }
        if (isLetterOrMark(c)) {
            current += QStringView(local).mid(i, width);
        } else if (!current.isEmpty()) {
            tokens.append(current);
            current.clear();
        }
        i += width - 1;
    }
    if (!current.isEmpty())
        tokens.append(current);
    return tokens;
}

bool isPromotionFor(const MailboxMessage& message, const AddressParts& sender)
{
    const QString subject = message.subject.toLower().normalized(QString::NormalizationForm_C);
    for (const QString& fragment : promoSubject()) {
        if (subject.contains(fragment))
            return true;
    }
    int score = 0;
    bool strong = false;
    bool weak = false;
    for (const QString& token : letterTokens(sender.local)) {
        strong = strong || strongSet().contains(token);
        weak = weak || weakSet().contains(token);
    }
    score += strong ? 2 : 0;
    score += weak ? 1 : 0;
    for (const QString& marker : promoDomainMarkers()) {
        if (sender.domain.startsWith(marker)) {
            score += 1;
            break;
        }
    }
    return score >= 2;
}

bool isNotificationSender(const AddressParts& sender)
{
    for (const QString& marker : notificationSender()) {
        if (sender.local.contains(marker))
            return true;
    }
    return false;
}

template <typename Key>
void stableSortBy(QList<MailboxMessage>& list, Key key, bool descending)
{
    std::stable_sort(list.begin(), list.end(), [&](const MailboxMessage& a, const MailboxMessage& b) {
        return descending ? key(a) > key(b) : key(a) < key(b);
    });
}

} // namespace

const QStringList& notificationSender()
{
    static const QStringList list{
        QStringLiteral("noreply"),       QStringLiteral("no-reply"),        QStringLiteral("no_reply"),
        QStringLiteral("donotreply"),    QStringLiteral("do-not-reply"),    QStringLiteral("ne-pas-repondre"),
        QStringLiteral("nepasrepondre"), QStringLiteral("notification"),    QStringLiteral("notifications"),
        QStringLiteral("notify"),        QStringLiteral("alert"),           QStringLiteral("alerts"),
        QStringLiteral("alerte"),        QStringLiteral("mailer-daemon"),   QStringLiteral("postmaster"),
        QStringLiteral("automated"),     QStringLiteral("auto-confirm"),    QStringLiteral("bounce"),
    };
    return list;
}

const QStringList& promoSenderStrong()
{
    static const QStringList list{
        QStringLiteral("newsletter"), QStringLiteral("news"),    QStringLiteral("promo"),    QStringLiteral("marketing"),
        QStringLiteral("offers"),     QStringLiteral("offres"),  QStringLiteral("deals"),    QStringLiteral("mailing"),
        QStringLiteral("campaign"),   QStringLiteral("campagne"), QStringLiteral("pub"),     QStringLiteral("ventes"),
        QStringLiteral("sales"),      QStringLiteral("shop"),    QStringLiteral("boutique"), QStringLiteral("store"),
    };
    return list;
}

const QStringList& promoSenderWeak()
{
    static const QStringList list{
        QStringLiteral("hello"), QStringLiteral("bonjour"), QStringLiteral("info"),    QStringLiteral("infos"),
        QStringLiteral("team"),  QStringLiteral("equipe"),  QStringLiteral("contact"), QStringLiteral("club"),
    };
    return list;
}

const QStringList& promoDomainMarkers()
{
    static const QStringList list{
        QStringLiteral("email."),   QStringLiteral("e-mail."),     QStringLiteral("em."),
        QStringLiteral("mail."),    QStringLiteral("news."),       QStringLiteral("newsletter."),
        QStringLiteral("mailing."), QStringLiteral("marketing."),  QStringLiteral("promo."),
        QStringLiteral("info."),
    };
    return list;
}

const QStringList& promoSubject()
{
    static const QStringList list{
        QStringLiteral("%"),
        QStringLiteral("promo"),
        QStringLiteral("soldes"),
        QStringLiteral("offre"),
        QStringLiteral("vente privée"),
        QStringLiteral("ventes privées"),
        QStringLiteral("black friday"),
        QStringLiteral("cyber monday"),
        QStringLiteral("code promo"),
        QStringLiteral("livraison offerte"),
        QStringLiteral("livraison gratuite"),
        QStringLiteral("dernières heures"),
        QStringLiteral("dernière chance"),
        QStringLiteral("exclusi"),
        QStringLiteral("newsletter"),
        QStringLiteral("réduction"),
        QStringLiteral("bon plan"),
        QStringLiteral("bons plans"),
        QStringLiteral("gratuit"),
        QStringLiteral("sale"),
        QStringLiteral("discount"),
        QStringLiteral("deal"),
        QStringLiteral("% off"),
        QStringLiteral("nouveautés"),
        QStringLiteral("nouvelle collection"),
        QStringLiteral("profitez"),
        QStringLiteral("jusqu'à -"),
    };
    return list;
}

const QString& protectedPattern()
{
    static const QString pattern = [] {
        const QStringList stems{
            QStringLiteral("facture"),          QStringLiteral("invoice"),
            QStringLiteral("receipt"),          QStringLiteral("paiement"),
            QStringLiteral("payment"),          QStringLiteral("contrat"),
            QStringLiteral("contract"),         QStringLiteral("devis"),
            QStringLiteral("security"),         QStringLiteral("securite"),
            QStringLiteral("verification"),     QStringLiteral("verify"),
            QStringLiteral("mot de passe"),     QStringLiteral("password"),
            QStringLiteral("authentification"), QStringLiteral("authentication"),
            QStringLiteral("connexion"),        QStringLiteral("sign-in"),
            QStringLiteral("login"),            QStringLiteral("code temporaire"),
            QStringLiteral("code de connexion"), QStringLiteral("code de securite"),
            QStringLiteral("one-time"),         QStringLiteral("urssaf"),
            QStringLiteral("imposition"),       QStringLiteral("passeport"),
            QStringLiteral("carte d'identite"), QStringLiteral("piece d'identite"),
        };
        const QStringList words{
            QStringLiteral("recu"),  QStringLiteral("recus"),  QStringLiteral("recue"), QStringLiteral("recues"),
            QStringLiteral("quote"), QStringLiteral("quotes"), QStringLiteral("2fa"),   QStringLiteral("otp"),
            QStringLiteral("rib"),   QStringLiteral("iban"),   QStringLiteral("impot"), QStringLiteral("impots"),
        };
        auto escaped = [](const QStringList& list) {
            QStringList out;
            for (const QString& item : list)
                out.append(QRegularExpression::escape(item));
            return out.join(QLatin1Char('|'));
        };
        return QStringLiteral("(?<![\\p{L}\\p{N}])(?:") + escaped(stems) + QStringLiteral(")|") +
               QStringLiteral("(?<![\\p{L}\\p{N}])") + QStringLiteral("(?:") + escaped(words) +
               QStringLiteral(")(?![\\p{L}\\p{N}])");
    }();
    return pattern;
}

const QRegularExpression& protectedRegex()
{
    static const QRegularExpression regex = [] {
        QRegularExpression re(protectedPattern());
        re.optimize();
        return re;
    }();
    return regex;
}

AddressParts address(const QString& text)
{
    return splitAddressParts(text);
}

QList<MailboxMessage> parse(const QString& output)
{
    const QStringList fields = Text::trimNewlines(output).split(recordSeparator);
    if (fields.size() != 6)
        throw CleanupError::unreadableScan();
    if (std::all_of(fields.cbegin(), fields.cend(), [](const QString& f) { return f.isEmpty(); }))
        return {};
    const QStringList ids = fields.at(0).split(unitSeparator);
    const QStringList senders = fields.at(1).split(unitSeparator);
    const QStringList subjects = fields.at(2).split(unitSeparator);
    const QStringList sizes = fields.at(3).split(unitSeparator);
    const QStringList ages = fields.at(4).split(unitSeparator);
    const QStringList flags = fields.at(5).split(unitSeparator);
    const qsizetype count = ids.size();
    if (senders.size() != count || subjects.size() != count || sizes.size() != count || ages.size() != count ||
        flags.size() != count)
        throw CleanupError::unreadableScan();

    QList<MailboxMessage> messages;
    messages.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        const auto id = readNumber(ids.at(i));
        if (!id)
            continue;
        const qint64 size = readNumber(sizes.at(i)).value_or(0);
        const qint64 ageSeconds = readNumber(ages.at(i)).value_or(-1);
        MailboxMessage m;
        m.id = *id;
        m.sender = senders.at(i);
        m.subject = subjects.at(i);
        m.sizeBytes = size;
        m.ageDays = ageSeconds < 0 ? -1 : ageSeconds / 86400;
        m.isFlagged = flags.at(i) == QLatin1String("true");
        m.duplicateKey = m.sender + unitSeparator + m.subject + unitSeparator + QString::number(ageSeconds) +
                         unitSeparator + QString::number(size);
        messages.append(std::move(m));
    }
    return messages;
}

bool isPromotion(const MailboxMessage& message)
{
    return isPromotionFor(message, address(message.sender));
}

bool isProtected(const MailboxMessage& message)
{
    if (message.isFlagged)
        return true;
    return protectedRegex().match(Text::fold(message.subject)).hasMatch();
}

QList<CleanupGroup> groups(const QList<MailboxMessage>& messages, const CleanupSettings& settings)
{
    QList<MailboxMessage> duplicates;
    QList<MailboxMessage> promotions;
    QList<MailboxMessage> notifications;
    QList<MailboxMessage> heavy;
    QList<MailboxMessage> old;
    QSet<QString> seenKeys;
    seenKeys.reserve(messages.size());

    // One walk over the candidates: promotions and notifications exclude each other per message,
    // so the "not among the promotions' ids" rule is decided here, by id, after all promotions are known.
    QList<const MailboxMessage*> notificationCandidates;
    QSet<qint64> promotionIds;
    for (const MailboxMessage& m : messages) {
        if (isProtected(m))
            continue;
        if (seenKeys.contains(m.duplicateKey))
            duplicates.append(m);
        else
            seenKeys.insert(m.duplicateKey);
        const AddressParts sender = address(m.sender);
        if (isPromotionFor(m, sender)) {
            promotions.append(m);
            promotionIds.insert(m.id);
        } else if (isNotificationSender(sender)) {
            notificationCandidates.append(&m);
        }
        if (m.sizeBytes >= settings.heavyBytes)
            heavy.append(m);
        if (m.ageDays >= settings.oldDays)
            old.append(m);
    }
    for (const MailboxMessage* m : notificationCandidates) {
        // Ids are unique in a folder, but a scan could repeat one: a promotion's id still wins.
        if (!promotionIds.contains(m->id))
            notifications.append(*m);
    }

    auto byAge = [](const MailboxMessage& m) { return m.ageDays; };
    auto bySize = [](const MailboxMessage& m) { return m.sizeBytes; };
    stableSortBy(promotions, byAge, false);
    stableSortBy(notifications, byAge, false);
    stableSortBy(heavy, bySize, true);
    stableSortBy(old, byAge, true);

    QList<CleanupGroup> result;
    auto add = [&](CleanupKind kind, QList<MailboxMessage>& list, QString detail) {
        if (!list.isEmpty())
            result.append(CleanupGroup{kind, std::move(list), std::move(detail)});
    };
    add(CleanupKind::promotions, promotions,
        QStringLiteral("Repérés à l'expéditeur et à l'objet. Relisez : une offre peut cacher un vrai courrier."));
    add(CleanupKind::notifications, notifications,
        QStringLiteral("Adresses automatiques. Les messages reconnus comme sensibles sont exclus ; relisez les "
                       "autres avant sélection."));
    add(CleanupKind::heavy, heavy,
        QStringLiteral("Plus de ") + QString::number(settings.heavyBytes / 1'000'000) +
            QStringLiteral(" Mo chacun, le plus lourd d'abord."));
    add(CleanupKind::duplicates, duplicates,
        QStringLiteral("Exemplaires en trop d'un message déjà présent dans ce dossier."));
    add(CleanupKind::old, old,
        QStringLiteral("Reçus il y a plus de ") + QString::number(settings.oldDays / 365) + QStringLiteral(" ans."));
    return result;
}

} // namespace Corvelle::CleanupAnalyzer
