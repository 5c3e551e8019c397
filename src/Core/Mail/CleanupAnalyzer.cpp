/*
 * Turns the text output of a folder scan into messages and sorts them into clean-up groups.
 * parse() reads six parallel columns; groups() walks the messages, drops the protected ones first,
 * then tests sender, subject, size, age and duplicate key. Subjects are compared with the
 * promotion words in lower case with their accents, but with the protected pattern after folding
 * the accents away, so each table must be written in the form its text takes. The tables, their
 * indexes and the regular expression are built on first use and stay constant afterwards.
 */
#include "Core/Mail/CleanupAnalyzer.h"

#include "Core/Mail/MailTypes.h"
#include "Core/Support/Text.h"

#include <QSet>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace Corvelle::CleanupAnalyzer {

namespace {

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
    auto isDigit = [&](qsizetype k) {
        return k < n && real.at(k) >= QLatin1Char('0') && real.at(k) <= QLatin1Char('9');
    };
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
    // Digits on both sides of the point are counted together, so ".5" passes while "." or a lone
    // sign does not.
    if (digits == 0)
        return std::nullopt;
    if (i < n && (real.at(i) == QLatin1Char('e') || real.at(i) == QLatin1Char('E'))) {
        ++i;
        if (i < n && (real.at(i) == QLatin1Char('+') || real.at(i) == QLatin1Char('-')))
            ++i;
        // An exponent mark needs at least one digit after it: "1e" and "1e+" are refused.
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
    // The range is tested before the cast because converting a double that does not fit the
    // integer type is undefined behaviour.
    const double truncated = std::trunc(value);
    // [-2^63, 2^63): both bounds are exact doubles.
    if (truncated < -9223372036854775808.0 || truncated >= 9223372036854775808.0)
        return std::nullopt;
    return static_cast<qint64>(truncated);
}

// Decides what belongs to a sender token. Digits do not, so "news2024" yields the token "news".
// ASCII is answered directly, without the Unicode category lookup.
bool isLetterOrMark(char32_t c)
{
    if (c < 0x80)
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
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

bool isAscii(QStringView text)
{
    for (QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// The scan runs over folders of any size, so the table tests avoid allocating: each needle list is
// indexed by its first UTF-16 unit and the haystack is walked once.
class NeedleIndex
{
public:
    // Needles must not be empty, since their first unit is read unchecked. Only views are stored,
    // so the list passed in has to outlive the index.
    explicit NeedleIndex(const QStringList& needles)
    {
        for (const QString& needle : needles) {
            const char16_t first = needle.at(0).unicode();
            if (first < 0x80)
                m_ascii[first].append(QStringView(needle));
            else
                m_other[first].append(QStringView(needle));
        }
    }

    // A plain substring test, with no regard for word limits. At each position only the needles
    // that start with the unit found there are compared: in "my-alerts" the "a" brings up "alert",
    // "alerte" and "automated" among others, and "alert" matches.
    bool occursIn(QStringView haystack) const
    {
        for (qsizetype i = 0; i < haystack.size(); ++i) {
            const char16_t u = haystack.at(i).unicode();
            const QList<QStringView>* candidates = nullptr;
            if (u < 0x80) {
                candidates = &m_ascii[u];
            } else if (!m_other.isEmpty()) {
                const auto it = m_other.constFind(u);
                if (it != m_other.cend())
                    candidates = &*it;
            }
            if (!candidates)
                continue;
            const QStringView rest = haystack.mid(i);
            for (QStringView needle : *candidates) {
                if (rest.startsWith(needle))
                    return true;
            }
        }
        return false;
    }

private:
    // views into the constant tables, which live for the process
    std::array<QList<QStringView>, 0x80> m_ascii;
    // Needles whose first unit is not ASCII. While this is empty, the walk skips the hash lookup
    // altogether.
    QHash<char16_t, QList<QStringView>> m_other;
};

// The list's own static is complete before the index is, so it is destroyed after it and the
// stored views stay valid to the end of the process.
const NeedleIndex& promoSubjectIndex()
{
    static const NeedleIndex index(promoSubject());
    return index;
}

const NeedleIndex& notificationIndex()
{
    static const NeedleIndex index(notificationSender());
    return index;
}

// Compares whole tokens: "news" is found, "newsroom" is not. The tables are short enough for a
// linear search.
bool inTable(QStringView token, const QStringList& table)
{
    for (const QString& entry : table) {
        if (entry == token)
            return true;
    }
    return false;
}

// Scores the sender's local part: its tokens are the runs of letters (a combining mark stays with
// its letter); every other character separates, and empty tokens are dropped.
int senderScore(const AddressParts& sender)
{
    // A strong token gives 2 points, a weak one 1 and a marked domain 1, each counted once however
    // many tokens match. "info" at a domain starting with "mail." reaches 1 + 1 = 2, the promotion
    // threshold of isPromotionFor; "hello-team" at a plain domain stays at 1.
    bool strong = false;
    bool weak = false;
    const QString& local = sender.local;
    qsizetype start = -1;
    // Closes the open token, if there is one. A `start` of -1 means that none is open, which is
    // how a row of separators produces no empty tokens.
    auto endToken = [&](qsizetype end) {
        if (start < 0)
            return;
        const QStringView token = QStringView(local).mid(start, end - start);
        strong = strong || inTable(token, promoSenderStrong());
        weak = weak || inTable(token, promoSenderWeak());
        start = -1;
    };
    for (qsizetype i = 0; i < local.size(); ++i) {
        char32_t c = local.at(i).unicode();
        qsizetype width = 1;
        // A letter outside the basic plane takes two units and has to be classified as one
        // character; `width` then makes the loop step over its second half. A lone surrogate is
        // classified by itself and separates.
        if (local.at(i).isHighSurrogate() && i + 1 < local.size() && local.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(local.at(i), local.at(i + 1));
            width = 2;
        }
        if (isLetterOrMark(c)) {
            if (start < 0)
                start = i;
        } else {
            endToken(i);
        }
        i += width - 1;
    }
    // A local part that ends in a letter has not met a separator, so its last token is closed
    // here.
    endToken(local.size());
    int score = (strong ? 2 : 0) + (weak ? 1 : 0);
    for (const QString& marker : promoDomainMarkers()) {
        if (sender.domain.startsWith(marker)) {
            score += 1;
            break;
        }
    }
    return score;
}

// The subject lower-cased (accents kept, composed so that a decomposed accent still matches).
QString loweredSubject(const QString& subject)
{
    QString lowered = detail::lower(subject);
    // ASCII text is already composed, so the common case skips the normalisation.
    if (!isAscii(lowered))
        lowered = lowered.normalized(QString::NormalizationForm_C);
    return lowered;
}

// A word in the subject is enough by itself; the sender is scored only when the subject says
// nothing. `lowered` must come from loweredSubject, because the needles are lower case with
// composed accents.
bool isPromotionFor(const QString& lowered, const AddressParts& sender)
{
    return promoSubjectIndex().occursIn(lowered) || senderScore(sender) >= 2;
}

bool isNotificationSender(const AddressParts& sender)
{
    return notificationIndex().occursIn(sender.local);
}

// Folding makes "Sécurité" read "securite", which is how the pattern spells it.
bool isProtectedSubject(const QString& subject)
{
    return protectedRegex().match(detail::fold(subject)).hasMatch();
}

// Messages with equal keys keep their scan order. Both comparisons are strict, as std::stable_sort
// requires. An unknown age is -1 and so comes before day 0 in an ascending sort.
template <typename Key> void stableSortBy(QList<MailboxMessage>& list, Key key, bool descending)
{
    std::stable_sort(list.begin(), list.end(), [&](const MailboxMessage& a, const MailboxMessage& b) {
        return descending ? key(a) > key(b) : key(a) < key(b);
    });
}

} // namespace

namespace detail {

namespace {

// Below U+0300 and among the general punctuation (dashes, typographic quotes) there are no
// combining marks, and every character lower-cases and folds to one character, except the four
// below: a text with anything else takes Qt's full-string path.
bool hasSimpleCase(QStringView text)
{
    // The callers write exactly one unit for each unit read, which this test has to guarantee. "ß"
    // (U+00DF), for instance, folds to two letters. Surrogates lie above the accepted ranges, so
    // characters outside the basic plane take the full path as well.
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x300 && (u < 0x2000 || u > 0x206F)) || u == 0x130 || u == 0xDF || u == 0x149 || u == 0x1F0)
            return false;
    }
    return true;
}

// The base letter of a character below U+0300 once its canonical decomposition has dropped its marks.
char16_t baseLetter(char16_t c)
{
    // Repeated because a decomposition can itself decompose: "ǖ" (U+01D6) gives "ü" and then "u".
    // Compatibility decompositions are not followed.
    while (c >= 0x80 && QChar::decompositionTag(c) == QChar::Canonical)
        c = QChar::decomposition(c).at(0).unicode();
    return c;
}

} // namespace

QString lower(const QString& text)
{
    if (!hasSimpleCase(text))
        return text.toLower();
    // The buffer starts uninitialised and is filled completely, since hasSimpleCase has made sure
    // that the result is as long as the text.
    QString out(text.size(), Qt::Uninitialized);
    char16_t* dst = reinterpret_cast<char16_t*>(out.data());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        *dst++ = u < 0x80 ? ((u >= u'A' && u <= u'Z') ? char16_t(u + 32) : u) : char16_t(QChar::toLower(u));
    }
    return out;
}

// Like lower, but accents go as well. Folding comes after baseLetter because the base can be a
// capital: "É" becomes "E" and then "e".
QString fold(const QString& text)
{
    if (!hasSimpleCase(text))
        return Text::fold(text);
    QString out(text.size(), Qt::Uninitialized);
    char16_t* dst = reinterpret_cast<char16_t*>(out.data());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        *dst++ = u < 0x80 ? ((u >= u'A' && u <= u'Z') ? char16_t(u + 32) : u)
                          : char16_t(QChar::toCaseFolded(baseLetter(u)));
    }
    return out;
}

} // namespace detail

// Searched anywhere in the local part, so "alert" also catches longer words that contain it.
// Entries must not be empty, as NeedleIndex reads their first unit.
const QStringList& notificationSender()
{
    static const QStringList list{
        QStringLiteral("noreply"),       QStringLiteral("no-reply"),      QStringLiteral("no_reply"),
        QStringLiteral("donotreply"),    QStringLiteral("do-not-reply"),  QStringLiteral("ne-pas-repondre"),
        QStringLiteral("nepasrepondre"), QStringLiteral("notification"),  QStringLiteral("notifications"),
        QStringLiteral("notify"),        QStringLiteral("alert"),         QStringLiteral("alerts"),
        QStringLiteral("alerte"),        QStringLiteral("mailer-daemon"), QStringLiteral("postmaster"),
        QStringLiteral("automated"),     QStringLiteral("auto-confirm"),  QStringLiteral("bounce"),
    };
    return list;
}

// Matched as whole tokens made of letters, so an entry with a hyphen or a digit could never match.
// One hit is enough to reach the promotion threshold.
const QStringList& promoSenderStrong()
{
    static const QStringList list{
        QStringLiteral("newsletter"), QStringLiteral("news"),    QStringLiteral("promo"),
        QStringLiteral("marketing"),  QStringLiteral("offers"),  QStringLiteral("offres"),
        QStringLiteral("deals"),      QStringLiteral("mailing"), QStringLiteral("campaign"),
        QStringLiteral("campagne"),   QStringLiteral("pub"),     QStringLiteral("ventes"),
        QStringLiteral("sales"),      QStringLiteral("shop"),    QStringLiteral("boutique"),
        QStringLiteral("store"),
    };
    return list;
}

// A hit here is worth one point and needs a marked domain beside it to make a promotion.
const QStringList& promoSenderWeak()
{
    static const QStringList list{
        QStringLiteral("hello"),   QStringLiteral("bonjour"), QStringLiteral("info"),
        QStringLiteral("infos"),   QStringLiteral("team"),    QStringLiteral("equipe"),
        QStringLiteral("contact"), QStringLiteral("club"),
    };
    return list;
}

// Compared with the start of the domain. The final dot limits a marker to a whole first label:
// "mail." accepts a host starting with "mail." but not one starting with "mailbox.".
const QStringList& promoDomainMarkers()
{
    static const QStringList list{
        QStringLiteral("email."),   QStringLiteral("e-mail."),    QStringLiteral("em."),
        QStringLiteral("mail."),    QStringLiteral("news."),      QStringLiteral("newsletter."),
        QStringLiteral("mailing."), QStringLiteral("marketing."), QStringLiteral("promo."),
        QStringLiteral("info."),
    };
    return list;
}

// Searched anywhere in the lowered subject, so "exclusi" covers "exclusif" and "exclusive", and
// "%" catches each subject with a percent sign. New entries must be lower case, with their accents
// composed.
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

// Stems must begin a word but may run on: "facture" matches "factures", not "prefacture". Words
// need a limit on both sides, so "rib" does not match inside "ribbon". Entries are lower case
// without accents because the subject is folded before the match; an accented entry would find
// nothing.
const QString& protectedPattern()
{
    static const QString pattern = []() -> QString {
        const QStringList stems{
            QStringLiteral("facture"),
            QStringLiteral("invoice"),
            QStringLiteral("receipt"),
            QStringLiteral("paiement"),
            QStringLiteral("payment"),
            QStringLiteral("contrat"),
            QStringLiteral("contract"),
            QStringLiteral("devis"),
            QStringLiteral("security"),
            QStringLiteral("securite"),
            QStringLiteral("verification"),
            QStringLiteral("verify"),
            QStringLiteral("mot de passe"),
            QStringLiteral("password"),
            QStringLiteral("authentification"),
            QStringLiteral("authentication"),
            QStringLiteral("connexion"),
            QStringLiteral("sign-in"),
            QStringLiteral("login"),
            QStringLiteral("code temporaire"),
            QStringLiteral("code de connexion"),
            QStringLiteral("code de securite"),
            QStringLiteral("one-time"),
            QStringLiteral("urssaf"),
            QStringLiteral("imposition"),
            QStringLiteral("passeport"),
            QStringLiteral("carte d'identite"),
            QStringLiteral("piece d'identite"),
        };
        const QStringList words{
            QStringLiteral("recu"),   QStringLiteral("recus"), QStringLiteral("recue"),
            QStringLiteral("recues"), QStringLiteral("quote"), QStringLiteral("quotes"),
            QStringLiteral("2fa"),    QStringLiteral("otp"),   QStringLiteral("rib"),
            QStringLiteral("iban"),   QStringLiteral("impot"), QStringLiteral("impots"),
        };
        // Escaping keeps characters such as the hyphen literal, whatever is added to the lists.
        auto escaped = [](const QStringList& list) {
            QStringList out;
            for (const QString& item : list)
                out.append(QRegularExpression::escape(item));
            return out.join(QLatin1Char('|'));
        };
        // Each branch carries its own lookbehind and group. Without the groups, the limits would
        // bind only to the first or last alternative of a list.
        return QStringLiteral("(?<![\\p{L}\\p{N}])(?:") + escaped(stems) + QStringLiteral(")|") +
               QStringLiteral("(?<![\\p{L}\\p{N}])") + QStringLiteral("(?:") + escaped(words) +
               QStringLiteral(")(?![\\p{L}\\p{N}])");
    }();
    return pattern;
}

// Compiled once and shared by all matches; optimize() does the compiling here instead of leaving
// it to the first message tested.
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

// The six columns are ids, senders, subjects, sizes, ages and flags, each with one piece per
// message. Wrong column counts or lengths throw, while a single bad number costs at most its own
// row.
QList<MailboxMessage> parse(const QString& output)
{
    const QStringList fields = Text::trimNewlines(output).split(recordSeparator);
    if (fields.size() != 6)
        throw CleanupError::unreadableScan();
    // Separators with nothing between them are a readable scan without messages, not an error.
    if (std::all_of(fields.cbegin(), fields.cend(), [](const QString& f) { return f.isEmpty(); }))
        return {};
    const QStringList ids = fields.at(0).split(unitSeparator);
    const QStringList senders = fields.at(1).split(unitSeparator);
    const QStringList subjects = fields.at(2).split(unitSeparator);
    const QStringList sizes = fields.at(3).split(unitSeparator);
    const QStringList ages = fields.at(4).split(unitSeparator);
    const QStringList flags = fields.at(5).split(unitSeparator);
    const qsizetype count = ids.size();
    // Rows are matched by position alone. One missing piece would shift a sender or subject onto
    // another message, so unequal columns reject the whole scan.
    if (senders.size() != count || subjects.size() != count || sizes.size() != count ||
        ages.size() != count || flags.size() != count)
        throw CleanupError::unreadableScan();

    QList<MailboxMessage> messages;
    messages.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        // Without an id the message could not be addressed later, so the row is dropped. An
        // unreadable size becomes 0 and an unreadable age -1, and the row stays.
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
        // Whole days: 200000 seconds give 2. Negative ages are set apart first, since -5 / 86400
        // would give 0 and pass for a message of today.
        m.ageDays = ageSeconds < 0 ? -1 : ageSeconds / 86400;
        m.isFlagged = flags.at(i) == QLatin1String("true");
        // Built from the age in seconds, not in days, so two similar messages of the same day stay
        // distinct. The fields were split at the separator and cannot contain it, so different
        // fields cannot join into the same key.
        m.duplicateKey = m.sender + unitSeparator + m.subject + unitSeparator + QString::number(ageSeconds) +
                         unitSeparator + QString::number(size);
        messages.append(std::move(m));
    }
    return messages;
}

// Looks at subject and sender alone; protection is a separate question that groups() asks first.
bool isPromotion(const MailboxMessage& message)
{
    return isPromotionFor(loweredSubject(message.subject), address(message.sender));
}

// The flag is tested first, which spares flagged messages the folding and the regular expression.
bool isProtected(const MailboxMessage& message)
{
    return message.isFlagged || isProtectedSubject(message.subject);
}

// A message can be in several groups at once, for example promotions, heavy and old; only
// promotions and notifications exclude each other. Groups come back in the order of the `add`
// calls below, and empty ones are left out.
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
        // This comes before the duplicate check, so a protected message is never listed and does
        // not count as the first copy either: an unprotected twin of a flagged message is then the
        // first one seen and stays out of the duplicates.
        if (isProtected(m))
            continue;
        // The first copy in scan order only records its key. Three equal messages therefore put
        // two into the group.
        if (seenKeys.contains(m.duplicateKey))
            duplicates.append(m);
        else
            seenKeys.insert(m.duplicateKey);
        // The sender's parts serve both questions: read once per message on this path.
        const AddressParts sender = address(m.sender);
        if (isPromotionFor(loweredSubject(m.subject), sender)) {
            promotions.append(m);
            promotionIds.insert(m.id);
        } else if (isNotificationSender(sender)) {
            // Pointers into `messages`, which is not changed during the call, save copying
            // candidates that may still be ruled out.
            notificationCandidates.append(&m);
        }
        // Both limits are inclusive. With a positive `oldDays`, an unknown age of -1 never counts
        // as old.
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
    // Promotions and notifications start with the most recent, heavy messages with the largest and
    // old ones with the oldest. Duplicates are not sorted and keep the scan order.
    stableSortBy(promotions, byAge, false);
    stableSortBy(notifications, byAge, false);
    stableSortBy(heavy, bySize, true);
    stableSortBy(old, byAge, true);

    QList<CleanupGroup> result;
    // Moves the list into the result, so each list can be added once and must not be read
    // afterwards.
    auto add = [&](CleanupKind kind, QList<MailboxMessage>& list, QString detail) {
        if (!list.isEmpty())
            result.append(CleanupGroup{kind, std::move(list), std::move(detail)});
    };
    add(CleanupKind::promotions, promotions,
        QStringLiteral(
            "Repérés à l'expéditeur et à l'objet. Relisez : une offre peut cacher un vrai courrier."));
    add(CleanupKind::notifications, notifications,
        QStringLiteral(
            "Adresses automatiques. Les messages reconnus comme sensibles sont exclus ; relisez les "
            "autres avant sélection."));
    // Integer division rounds the figure down: 5,500,000 bytes are shown as 5.
    add(CleanupKind::heavy, heavy,
        QStringLiteral("Plus de ") + QString::number(settings.heavyBytes / 1'000'000) +
            QStringLiteral(" Mo chacun, le plus lourd d'abord."));
    add(CleanupKind::duplicates, duplicates,
        QStringLiteral("Exemplaires en trop d'un message déjà présent dans ce dossier."));
    // Years are counted as 365 days and rounded down, so 730 days read as 2.
    add(CleanupKind::old, old,
        QStringLiteral("Reçus il y a plus de ") + QString::number(settings.oldDays / 365) +
            QStringLiteral(" ans."));
    return result;
}

} // namespace Corvelle::CleanupAnalyzer
