/*
 * Checks CleanupAnalyzer from text to groups. Hand-built scan text goes through parse, while the
 * tests for promotions, protection and grouping skip the text and build MailboxMessage values
 * directly, so a parsing fault cannot upset them. Small helpers reduce groups to kind names and
 * ids, which keeps the expected values short. Tests with many cases take their rows from a slot of
 * the same name ending in _data, which Qt Test runs first. No state is kept between tests; they
 * share only constant separators and one pair of thresholds.
 */
#include "Core/Mail/CleanupAnalyzer.h"
#include "Core/Mail/MailTypes.h"
#include "Core/Support/Text.h"

#include <QTest>

using namespace Corvelle;

namespace {

// Decodes the literal as UTF-8, so accented test words compare correctly as QString. A bare
// literal would not fit the nested QStringList braces used below as plainly as "x"_q does.
QString operator""_q(const char* text, size_t size)
{
    return QString::fromUtf8(text, qsizetype(size));
}

// Separates the items inside one field of a scan, and also the four parts of a duplicate key.
const QChar US{0x1F};
// Separates the fields of a scan. A well-formed scan has six fields, hence five of these.
const QChar RS{0x1E};

// The default size of 1000 bytes and age of 10 days lie well below both thresholds in
// screenSettings, so a message built with defaults is neither heavy nor old. A test then sees only
// the effect of the sender, subject or flag it sets.
MailboxMessage msg(qint64 id, const QString& sender, const QString& subject, qint64 size = 1000,
                   qint64 ageDays = 10, bool flagged = false)
{
    MailboxMessage m;
    m.id = id;
    m.sender = sender;
    m.subject = subject;
    m.sizeBytes = size;
    m.ageDays = ageDays;
    m.isFlagged = flagged;
    // distinct per id unless a test gives two messages the same key on purpose
    m.duplicateKey =
        sender + US + subject + US + QString::number(ageDays * 86400 + id) + US + QString::number(size);
    return m;
}

// Lays the scan out by column: each inner list holds one property for all messages, not one
// message. For example {{"1","2"},{"a","b"}} becomes 1 US 2 RS a US b. Nothing is escaped or
// checked, which lets the malformed cases put a separator inside a value.
QString scan(const QList<QStringList>& fields)
{
    QStringList joined;
    for (const QStringList& f : fields)
        joined.append(f.join(US));
    return joined.join(RS);
}

// Size in bytes first, then age in days. Both limits are inclusive, as the threshold rows further
// down show: 3'000'000 bytes is heavy and 730 days is old.
const CleanupSettings screenSettings{3'000'000, 730};

// Keeps the order and any repeated id, so a comparison also checks sorting.
QList<qint64> ids(const QList<MailboxMessage>& list)
{
    QList<qint64> out;
    for (const auto& m : list)
        out.append(m.id);
    return out;
}

// kind name -> ids in the group's order
QMap<QString, QList<qint64>> grouped(const QList<MailboxMessage>& messages,
                                     const CleanupSettings& settings = screenSettings)
{
    // A kind without messages has no key here, and value() then yields an empty list, so absence
    // needs contains(). The map sorts by name and thus loses the order of the groups; tests of
    // that order call groups directly.
    QMap<QString, QList<qint64>> out;
    for (const CleanupGroup& g : CleanupAnalyzer::groups(messages, settings))
        out.insert(CleanupKinds::rawValue(g.kind), ids(g.messages));
    return out;
}

// Names come out in the order groups returns them, so an expected list must follow kind order, for
// instance promotions, heavy, old.
QStringList kindsOf(qint64 id, const QList<MailboxMessage>& messages)
{
    QStringList kinds;
    for (const CleanupGroup& g : CleanupAnalyzer::groups(messages, screenSettings)) {
        if (ids(g.messages).contains(id))
            kinds.append(CleanupKinds::rawValue(g.kind));
    }
    return kinds;
}

} // namespace

// Every private slot is run by Qt Test as a test, apart from the _data slots, which supply rows.
// The row name appears in a failure message, so it should state the rule being tested.
class TestCleanupAnalyzer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parse_rejectsMalformedScans_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addRow("five fields") << scan({{"1"_q}, {"a"_q}, {"s"_q}, {"1"_q}, {"1"_q}});
        QTest::addRow("seven fields")
            << scan({{"1"_q}, {"a"_q}, {"s"_q}, {"1"_q}, {"1"_q}, {"true"_q}, {"x"_q}});
        QTest::addRow("lists of different lengths") << scan(
            {{"1"_q, "2"_q}, {"a"_q, "b"_q}, {"s"_q}, {"1"_q, "2"_q}, {"1"_q, "2"_q}, {"true"_q, "false"_q}});
        // The extra separator turns one subject into two, so that field has two items where the
        // others have one. The mismatch in length is the only sign that items no longer line up by
        // message.
        QTest::addRow("unit separator inside a subject shifts the lists")
            << scan({{"1"_q},
                     {"a"_q},
                     {QStringLiteral("x") + US + QStringLiteral("y")},
                     {"1"_q},
                     {"1"_q},
                     {"false"_q}});
        // Here the stray separator splits the sender field, giving seven fields instead of six.
        QTest::addRow("record separator inside a sender")
            << scan({{"1"_q},
                     {QStringLiteral("a") + RS + QStringLiteral("b")},
                     {"s"_q},
                     {"1"_q},
                     {"1"_q},
                     {"false"_q}});
        // Text without any separator must be an error, unlike five bare separators, which stand
        // for an empty folder. Otherwise a script that printed nothing would look like a folder
        // with no mail.
        QTest::addRow("empty text") << QString();
    }
    void parse_rejectsMalformedScans()
    {
        QFETCH(QString, output);
        // parse must throw, so its result is dropped. QFAIL records the failure and leaves the
        // function if it returns normally; the handler accepts only a CleanupError, and then only
        // one of the right kind.
        try {
            CleanupAnalyzer::parse(output);
            QFAIL("no error thrown");
        } catch (const CleanupError& e) {
            QCOMPARE(e.kind(), CleanupError::Case::unreadableScan);
        }
    }

    void parse_sixEmptyFieldsIsAnEmptyFolder()
    {
        // Five record separators delimit six empty fields. The closing newline must not count as
        // content of the last one, or the folder would seem to hold an item.
        QVERIFY(CleanupAnalyzer::parse(QString(5, RS) + QStringLiteral("\n")).isEmpty());
    }

    // Inputs are strings because a scan delivers numbers as text. Age arrives in seconds and is
    // expected in whole days, while the key keeps the seconds. Only an unreadable id drops a
    // message; the other properties fall back to a default.
    void parse_readsItemsWithDefaults_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("age");
        QTest::addColumn<QString>("flag");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<qint64>("expectedId");
        QTest::addColumn<qint64>("expectedSize");
        QTest::addColumn<qint64>("expectedAgeDays");
        QTest::addColumn<bool>("expectedFlag");
        QTest::addColumn<QString>("keyTail"); // age seconds and size as they enter the fingerprint

        QTest::addRow("plain") << "42"
                               << "1200"
                               << "172800"
                               << "true" << true << 42LL << 1200LL << 2LL << true << "172800|1200";
        // One second short of 86400 gives 0 days, yet the key still holds 86399, so copies are
        // told apart more finely than by day.
        QTest::addRow("just under a day") << "1"
                                          << "0"
                                          << "86399"
                                          << "false" << true << 1LL << 0LL << 0LL << false << "86399|0";
        QTest::addRow("signed id") << "+7"
                                   << "1"
                                   << "0"
                                   << "false" << true << 7LL << 1LL << 0LL << false << "0|1";
        QTest::addRow("real id truncated") << "12.9"
                                           << "1"
                                           << "1"
                                           << "false" << true << 12LL << 1LL << 0LL << false << "1|1";
        // A comma is taken as the decimal mark: 1,5e3 reads as 1.5 x 1000 = 1500.
        QTest::addRow("comma decimal with exponent")
            << "3"
            << "1,5e3"
            << "1"
            << "false" << true << 3LL << 1500LL << 0LL << false << "1|1500";
        // 1,728999e5 is 172899.9 seconds, cut to 172899. Divided by 86400 that is 2 whole days
        // with 99 seconds left over.
        QTest::addRow("age with decimal comma and exponent")
            << "3"
            << "1"
            << "1,728999e5"
            << "false" << true << 3LL << 1LL << 2LL << false << "172899|1";
        // -0.5 must become 0 and not -1, because -1 is the value for a missing age and would keep
        // the message from having an age at all.
        QTest::addRow("negative real truncates toward zero")
            << "4"
            << "1"
            << "-0.5"
            << "false" << true << 4LL << 1LL << 0LL << false << "0|1";
        QTest::addRow("unreadable size is zero") << "5"
                                                 << "big"
                                                 << "1"
                                                 << "false" << true << 5LL << 0LL << 0LL << false << "1|0";
        // -1 marks an unknown age in both the day count and the key, so it stays distinct from a
        // message received today, whose age is 0.
        QTest::addRow("missing age is -1") << "6"
                                           << "1"
                                           << ""
                                           << "false" << true << 6LL << 1LL << -1LL << false << "-1|1";
        // Plain integer division would turn -1 / 86400 into 0 and make the message look like one
        // from today; a negative age must be handled before dividing.
        QTest::addRow("negative age has no days") << "6"
                                                  << "1"
                                                  << "-1"
                                                  << "false" << true << 6LL << 1LL << -1LL << false << "-1|1";
        QTest::addRow("flag must be exactly true") << "8"
                                                   << "1"
                                                   << "1"
                                                   << "True" << true << 8LL << 1LL << 0LL << false << "1|1";
        QTest::addRow("missing value flag") << "8"
                                            << "1"
                                            << "1"
                                            << "missing value" << true << 8LL << 1LL << 0LL << false << "1|1";
        // The expected columns of a dropped message are placeholders; the test returns before
        // reading them.
        QTest::addRow("unreadable id drops the message")
            << "abc"
            << "1"
            << "1"
            << "true" << false << 0LL << 0LL << 0LL << false << "";
        QTest::addRow("infinite id drops the message") << "inf"
                                                       << "1"
                                                       << "1"
                                                       << "true" << false << 0LL << 0LL << 0LL << false << "";
        // 1e30 is a valid real number but far above the 64-bit limit of about 9.2e18, so it must
        // be refused before conversion, which would be undefined for such a value.
        QTest::addRow("id beyond the integer range") << "1e30"
                                                     << "1"
                                                     << "1"
                                                     << "true" << false << 0LL << 0LL << 0LL << false << "";
        QTest::addRow("id with a space") << " 9"
                                         << "1"
                                         << "1"
                                         << "true" << false << 0LL << 0LL << 0LL << false << "";
    }
    // The message under test is wrapped in line breaks, which must be stripped from the whole
    // text. Were the leading ones left in place, they would stick to the first id, which is then
    // no longer a plain number.
    void parse_readsItemsWithDefaults()
    {
        QFETCH(QString, id);
        QFETCH(QString, size);
        QFETCH(QString, age);
        QFETCH(QString, flag);
        QFETCH(bool, kept);
        // a second, ordinary message after the one under test keeps the lists non-trivial
        const QString out = QStringLiteral("\r\n") +
                            scan({{id, "100"_q},
                                  {"Ann <a@x.fr>"_q, "b@y"_q},
                                  {"Hi"_q, "Yo"_q},
                                  {size, "5"_q},
                                  {age, "0"_q},
                                  {flag, "false"_q}}) +
                            QStringLiteral("\n");
        const QList<MailboxMessage> messages = CleanupAnalyzer::parse(out);
        // A dropped message must take its items out of all columns together. Finding id 100 last
        // shows that the ordinary message survived in either case.
        QCOMPARE(messages.size(), kept ? 2 : 1);
        QCOMPARE(messages.last().id, 100);
        if (!kept)
            return;
        const MailboxMessage& m = messages.first();
        QTEST(m.id, "expectedId");
        QTEST(m.sizeBytes, "expectedSize");
        QTEST(m.ageDays, "expectedAgeDays");
        QTEST(m.isFlagged, "expectedFlag");
        QCOMPARE(m.sender, QStringLiteral("Ann <a@x.fr>"));
        QCOMPARE(m.subject, QStringLiteral("Hi"));
        QFETCH(QString, keyTail);
        // Rows write the last two key parts with a bar for readability, and the bar is swapped for
        // the real separator here. For the plain row the key ends in 172800, separator, 1200. The
        // id is not part of it, so copies with different ids can match.
        QCOMPARE(m.duplicateKey, QStringLiteral("Ann <a@x.fr>") + US + QStringLiteral("Hi") + US +
                                     keyTail.replace(QLatin1Char('|'), US));
    }

    // The rows pin down the rule: a strong token in the local part of the address is enough, and
    // so is a telling subject. A weak token and a marketing domain each fall short alone but
    // suffice together.
    void promotions_areToldBySenderAndSubject_data()
    {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<bool>("expected");
        QTest::addRow("strong token alone") << "Shop <newsletter@brand.fr>"
                                            << "Bonjour" << true;
        // Digits end a token, so news42 yields the strong token news, while newsroom further down
        // stays one different word.
        QTest::addRow("strong token among digits") << "news42@brand.fr"
                                                   << "Bonjour" << true;
        QTest::addRow("strong token after a dot") << "hi.store@brand.fr"
                                                  << "Bonjour" << true;
        QTest::addRow("word containing a strong token is not one") << "newsroom@brand.fr"
                                                                   << "Bonjour" << false;
        QTest::addRow("weak token alone") << "hello@brand.fr"
                                          << "Bonjour" << false;
        QTest::addRow("marketing domain alone") << "jean@news.brand.fr"
                                                << "Bonjour" << false;
        QTest::addRow("weak token and marketing domain") << "hello@news.brand.fr"
                                                         << "Bonjour" << true;
        // hello and team are both weak, and a second weak token adds nothing: without a marketing
        // domain the message is no promotion.
        QTest::addRow("two weak tokens count once") << "hello-team@brand.fr"
                                                    << "Bonjour" << false;
        QTest::addRow("percent sign in subject") << "jean@ami.fr"
                                                 << "Gagnez 10%" << true;
        QTest::addRow("subject fragment with accent") << "jean@ami.fr"
                                                      << "DERNIÈRE CHANCE avant minuit" << true;
        // The accent is a separate combining character after the e. It must match the same phrase
        // typed with a single accented letter, so the subject has to be folded before the search.
        QTest::addRow("decomposed accent in subject")
            << "jean@ami.fr" << QStringLiteral("Vente prive\u0301e ce soir") << true;
        QTest::addRow("plain personal mail") << "Jean <jean@ami.fr>"
                                             << "Dîner samedi ?" << false;
        // Only the address counts. Reading the display name would make anyone who calls himself
        // Newsletter Fan a promotion.
        QTest::addRow("display name is ignored") << "Newsletter Fan <jean@ami.fr>"
                                                 << "Dîner" << false;
    }
    void promotions_areToldBySenderAndSubject()
    {
        QFETCH(QString, sender);
        QFETCH(QString, subject);
        QFETCH(bool, expected);
        const MailboxMessage message = msg(1, sender, subject);
        QCOMPARE(CleanupAnalyzer::isPromotion(message), expected);
        // The predicate and the grouping must agree. Since groups leaves out protected messages, a
        // row that expects true needs a subject that is not protected.
        QCOMPARE(grouped({message}).contains(QStringLiteral("promotions")), expected);
    }

    // Two ways of matching are told apart. Stems need only start a word, so Factures matches but
    // Refacturation does not; short words must match whole, as they begin too many unrelated ones.
    void isProtected_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<bool>("flagged");
        QTest::addColumn<bool>("expected");
        QTest::addRow("invoice in capitals") << "Votre FACTURE de mars" << false << true;
        QTest::addRow("invoice with accent oddities") << "Facturé : détails" << false << true;
        QTest::addRow("stem inside a word does not protect") << "Refacturation du service" << false << false;
        QTest::addRow("stem at word start with suffix") << "Factures 2024" << false << true;
        QTest::addRow("accented whole word") << "Reçu de paiement" << false << true;
        QTest::addRow("upper-case plural whole word") << "VOS REÇUS" << false << true;
        // Without accents this subject starts with the same four letters as reçu, so matching by
        // prefix would protect it wrongly.
        QTest::addRow("whole word inside a longer word") << "Recueil de poèmes" << false << false;
        // A digit counts as part of the word, so rib2 is not the whole word rib.
        QTest::addRow("whole word followed by digit") << "rib2 envoyé" << false << false;
        QTest::addRow("short whole word") << "Votre code OTP" << false << true;
        QTest::addRow("identity paper with accents") << "Pièce d'identité manquante" << false << true;
        QTest::addRow("security with accent") << "Alerte de sécurité" << false << true;
        // Same subject as the next row; only the flag differs, which shows that the flag alone
        // protects.
        QTest::addRow("flagged anything") << "Soldes -50%" << true << true;
        QTest::addRow("plain promotion") << "Soldes -50%" << false << false;
    }
    void isProtected()
    {
        QFETCH(QString, subject);
        QFETCH(bool, flagged);
        QTEST(CleanupAnalyzer::isProtected(msg(1, QStringLiteral("x@y.fr"), subject, 1000, 10, flagged)),
              "expected");
    }

    // Each row names all the kinds one message should fall in. The rows come in pairs around a
    // limit or a rule, so a change to a threshold or to the precedence of kinds shows up in one of
    // them.
    void groups_placeEachMessage_data()
    {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("ageDays");
        QTest::addColumn<bool>("flagged");
        QTest::addColumn<QStringList>("kinds");
        const QStringList none;
        QTest::addRow("flagged invoice") << "factures@edf.fr"
                                         << "Facture" << 5'000'000LL << 900LL << true << none;
        QTest::addRow("flagged heavy promotion") << "promo@shop.fr"
                                                 << "Soldes" << 5'000'000LL << 900LL << true << none;
        QTest::addRow("unflagged protected heavy old")
            << "noreply@impots.gouv.fr"
            << "Votre avis d'IMPÔT" << 5'000'000LL << 900LL << false << none;
        // The sender alone would make this a notification. The promotional subject takes
        // precedence, and the message is listed under promotions only.
        QTest::addRow("no-reply sender with promo subject")
            << "no-reply@shop.fr"
            << "Code promo" << 1000LL << 1LL << false << QStringList{"promotions"_q};
        QTest::addRow("no-reply sender")
            << "no-reply@bank.fr"
            << "Nouveau document" << 1000LL << 1LL << false << QStringList{"notifications"_q};
        QTest::addRow("marker inside local part")
            << "github-notifications@gh.com"
            << "PR merged" << 1000LL << 1LL << false << QStringList{"notifications"_q};
        QTest::addRow("heavy at the threshold")
            << "jean@ami.fr"
            << "Photos" << 3'000'000LL << 1LL << false << QStringList{"heavy"_q};
        QTest::addRow("just under heavy") << "jean@ami.fr"
                                          << "Photos" << 2'999'999LL << 1LL << false << none;
        QTest::addRow("old at the threshold") << "jean@ami.fr"
                                              << "Salut" << 10LL << 730LL << false << QStringList{"old"_q};
        QTest::addRow("just under old") << "jean@ami.fr"
                                        << "Salut" << 10LL << 729LL << false << none;
        // The unknown age -1 compares below any limit, so a message without a date is never
        // offered as old.
        QTest::addRow("no age is never old") << "jean@ami.fr"
                                             << "Salut" << 10LL << -1LL << false << none;
        // Kinds are not exclusive: size and age are judged apart from the sender and subject, so
        // one message can be in several groups.
        QTest::addRow("heavy old promotion is in three") << "newsletter@shop.fr"
                                                         << "Nouveautés" << 4'000'000LL << 800LL << false
                                                         << QStringList{"promotions"_q, "heavy"_q, "old"_q};
    }
    void groups_placeEachMessage()
    {
        QFETCH(QString, sender);
        QFETCH(QString, subject);
        QFETCH(qint64, size);
        QFETCH(qint64, ageDays);
        QFETCH(bool, flagged);
        const QList<MailboxMessage> messages{msg(1, sender, subject, size, ageDays, flagged)};
        // A list with a single message can have no duplicates, so that kind cannot appear in any
        // row.
        QTEST(kindsOf(1, messages), "kinds");
    }

    void groups_leaveOutExactlyTheProtectedMessages()
    {
        // every message here is heavy, so only the protection test keeps one out
        const QStringList subjects{"Facture"_q,      "Refacturation"_q, "Reçu"_q, "Recueil"_q,
                                   "Mot de passe"_q, "Motdepasse"_q,    "IBAN"_q, "Ibanez"_q,
                                   "Code 2FA"_q,     "Soldes"_q};
        QList<MailboxMessage> messages;
        QSet<qint64> expected;
        // Each subject is used twice: i / 2 picks it and an odd i flags it. Ids 2 and 3 are both
        // Refacturation, and only 3 is flagged.
        for (qsizetype i = 0; i < subjects.size() * 2; ++i) {
            messages.append(msg(i, "a@b.fr"_q, subjects.at(i / 2), 9'000'000, 1, i % 2 == 1));
            if (!CleanupAnalyzer::isProtected(messages.last()))
                expected.insert(i);
        }
        // This set hides the helper of the same name, hence the direct call to groups. A set is
        // needed because a message in two groups, such as the heavy Soldes one, must count once.
        QSet<qint64> grouped;
        for (const CleanupGroup& g : CleanupAnalyzer::groups(messages, screenSettings)) {
            for (const MailboxMessage& m : g.messages)
                grouped.insert(m.id);
        }
        QCOMPARE(grouped, expected);
        // The comparison above only shows that groups and isProtected agree, which they would also
        // do if everything were protected. The fixed ids check the outcome itself: the unflagged
        // copies of Refacturation, Recueil, Motdepasse, Ibanez and Soldes.
        QCOMPARE(expected, (QSet<qint64>{2, 6, 10, 14, 18}));
    }

    // Copies are made by assignment, so they keep the key of the first message although their ids
    // change. Message 4 has the same sender and subject, but msg puts its id into the key: 864004
    // against 864001.
    void groups_duplicatesAreTheSecondAndLaterCopies()
    {
        MailboxMessage a = msg(1, QStringLiteral("jean@ami.fr"), QStringLiteral("Salut"));
        MailboxMessage b = a;
        b.id = 2;
        MailboxMessage c = a;
        c.id = 3;
        MailboxMessage other = msg(4, QStringLiteral("jean@ami.fr"), QStringLiteral("Salut"));
        // a flagged copy is no candidate and so does not make the next copy a duplicate of it
        MailboxMessage flaggedFirst = msg(5, QStringLiteral("z@ami.fr"), QStringLiteral("Z"));
        flaggedFirst.isFlagged = true;
        MailboxMessage afterFlagged = flaggedFirst;
        afterFlagged.id = 6;
        afterFlagged.isFlagged = false;
        // Copies are spread through the list, so finding them cannot rely on neighbours. Message 1
        // comes first and is the one kept; 2 and 3 are extra.
        const auto g = grouped({a, flaggedFirst, b, other, afterFlagged, c});
        QCOMPARE(g.value(QStringLiteral("duplicates")), (QList<qint64>{2, 3}));
    }

    // Ties are planted on purpose: 1 and 4 share an age, 1 and 3 a size, 5 and 7 an age. Their
    // input order must survive, so an unstable sort could fail here.
    void groups_sortStablyWithinEachGroup()
    {
        const QString promo = QStringLiteral("promo@shop.fr");
        const QString notif = QStringLiteral("alerts@bank.fr");
        const QList<MailboxMessage> messages{
            msg(1, promo, QStringLiteral("A"), 4'000'000, 30),
            msg(2, promo, QStringLiteral("B"), 5'000'000, -1),
            msg(3, promo, QStringLiteral("C"), 4'000'000, 800),
            msg(4, promo, QStringLiteral("D"), 10, 30),
            msg(5, notif, QStringLiteral("E"), 10, 900),
            msg(6, notif, QStringLiteral("F"), 10, 2),
            msg(7, notif, QStringLiteral("G"), 10, 900),
        };
        const auto g = grouped(messages);
        // Youngest first, with the unknown age -1 ahead of 30, 30 and 800.
        QCOMPARE(g.value(QStringLiteral("promotions")), (QList<qint64>{2, 1, 4, 3}));
        QCOMPARE(g.value(QStringLiteral("notifications")), (QList<qint64>{6, 5, 7}));
        // Largest first: 5'000'000, then the two of 4'000'000 in input order.
        QCOMPARE(g.value(QStringLiteral("heavy")), (QList<qint64>{2, 1, 3}));
        // Oldest first, the reverse of promotions: 900, 900, 800. Reversing an ascending result
        // would also swap 5 and 7 and break the tie rule.
        QCOMPARE(g.value(QStringLiteral("old")), (QList<qint64>{5, 7, 3}));
        QVERIFY(!g.contains(QStringLiteral("duplicates")));
    }

    // The no-reply copy stands before the promotion in the list, so promotions must be collected
    // over all messages before notifications are decided. A single pass would let id 7 into both
    // groups, and the user could then meet it twice.
    void groups_notificationWithAPromotionsIdIsLeftOut()
    {
        // a scan that repeats an id: the promotion keeps it, the no-reply copy is no notification
        const QList<MailboxMessage> messages{
            msg(7, QStringLiteral("noreply@bank.fr"), QStringLiteral("Relevé disponible"), 10, 3),
            msg(7, QStringLiteral("jean@ami.fr"), QStringLiteral("Code promo"), 10, 4),
            msg(8, QStringLiteral("alerts@bank.fr"), QStringLiteral("Relevé disponible"), 10, 5)};
        const auto g = grouped(messages);
        QCOMPARE(g.value(QStringLiteral("promotions")), QList<qint64>{7});
        QCOMPARE(g.value(QStringLiteral("notifications")), QList<qint64>{8});
    }

    // Four messages are enough to fill all five kinds: 1 and 2 are old, 2 is also the duplicate, 3
    // is the notification, and 4 is both promotion and heavy.
    void groups_comeInKindOrderWithTheirLines()
    {
        MailboxMessage dupe = msg(1, QStringLiteral("jean@ami.fr"), QStringLiteral("Salut"), 10, 1200);
        MailboxMessage copy = dupe;
        copy.id = 2;
        const QList<MailboxMessage> messages{
            dupe, copy, msg(3, QStringLiteral("noreply@x.fr"), QStringLiteral("Info"), 10, 1),
            msg(4, QStringLiteral("news@x.fr"), QStringLiteral("Lettre"), 9'000'000, 1)};
        // Limits differ from screenSettings so that the texts below cannot be fixed strings:
        // 5'500'000 bytes is shown as 5 Mo, and 1100 days, just over 3 x 365 = 1095, as 3 years.
        const QList<CleanupGroup> groups = CleanupAnalyzer::groups(messages, {5'500'000, 1100});
        QList<CleanupKind> kinds;
        for (const auto& g : groups)
            kinds.append(g.kind);
        QCOMPARE(kinds, CleanupKinds::allCases());
        QCOMPARE(
            groups.at(0).detail,
            QStringLiteral(
                "Repérés à l'expéditeur et à l'objet. Relisez : une offre peut cacher un vrai courrier."));
        QCOMPARE(groups.at(1).detail,
                 QStringLiteral("Adresses automatiques. Les messages reconnus comme sensibles sont exclus ; "
                                "relisez les autres avant sélection."));
        QCOMPARE(groups.at(2).detail, QStringLiteral("Plus de 5 Mo chacun, le plus lourd d'abord."));
        QCOMPARE(groups.at(3).detail,
                 QStringLiteral("Exemplaires en trop d'un message déjà présent dans ce dossier."));
        QCOMPARE(groups.at(4).detail, QStringLiteral("Reçus il y a plus de 3 ans."));
        // The same line with the usual limit must say 3 Mo. This message is only heavy, so its
        // group is the first and sole one.
        QCOMPARE(
            CleanupAnalyzer::groups({msg(1, QStringLiteral("a@b.fr"), QString(), 9'000'000)}, screenSettings)
                .first()
                .detail,
            QStringLiteral("Plus de 3 Mo chacun, le plus lourd d'abord."));
    }

    void groups_emptyInputsGiveNoGroup()
    {
        QVERIFY(CleanupAnalyzer::groups({}, screenSettings).isEmpty());
        // The first message is heavy and old but has a protected subject; the second has a
        // promotional sender but is flagged. A kind left without messages must yield no group at
        // all, not an empty one.
        QVERIFY(CleanupAnalyzer::groups(
                    {msg(1, QStringLiteral("a@b.fr"), QStringLiteral("Facture"), 9'000'000, 900),
                     msg(2, QStringLiteral("news@b.fr"), QStringLiteral("Hi"), 10, 1, true)},
                    screenSettings)
                    .isEmpty());
    }

    void fastCaseHelpers_agreeWithTheGeneralOnes()
    {
        // Chosen for awkward case rules: lowering İ gives two code units, ß has no single-letter
        // capital in common use, the Ångström sign has a compatible plain letter, and the emoji is
        // a surrogate pair that must stay whole.
        QStringList samples{"Reçu n° 12 — Ÿ ǅ ß İ ŉ ǰ"_q, "Facturé ÀÉÎÕÜ"_q, QStringLiteral("e\u0301 \u212B"),
                            "📷 Photos"_q};
        // Covers the Latin blocks and the first combining marks, which attach to the preceding A.
        // It starts at 0, so a null character inside the text must not cut it short.
        for (char16_t c = 0; c < 0x320; ++c)
            samples.append(QStringLiteral("A") + QChar(c) + QStringLiteral("z"));
        // Takes in general punctuation such as dashes, curly quotes and odd spaces, placed after
        // an accented capital so that a shortcut for simple text cannot skip the letter.
        for (char16_t c = 0x2000; c < 0x2080; ++c)
            samples.append(QStringLiteral("É") + QChar(c) + QStringLiteral("z"));
        for (const QString& text : samples) {
            // The general functions are the reference, so the shortcuts may differ in speed but
            // not in a single character of the result.
            QCOMPARE(CleanupAnalyzer::detail::lower(text), text.toLower());
            QCOMPARE(CleanupAnalyzer::detail::fold(text), Text::fold(text));
        }
    }

    void kindTitles()
    {
        QCOMPARE(CleanupKinds::title(CleanupKind::promotions),
                 QStringLiteral("Publicités et lettres d'information"));
        QCOMPARE(CleanupKinds::title(CleanupKind::old), QStringLiteral("Anciens messages"));
        QStringList raw;
        for (CleanupKind kind : CleanupKinds::allCases())
            raw.append(CleanupKinds::rawValue(kind));
        // These names are the keys that the helpers above return, and their order is the order of
        // the groups. Renaming or moving a kind therefore breaks expectations in several tests.
        QCOMPARE(raw,
                 (QStringList{QStringLiteral("promotions"), QStringLiteral("notifications"),
                              QStringLiteral("heavy"), QStringLiteral("duplicates"), QStringLiteral("old")}));
    }
};

// Runs without a GUI application, so no display is needed. The class is declared in a source file,
// which is why the generated moc code has to be included after it.
QTEST_GUILESS_MAIN(TestCleanupAnalyzer)
#include "tst_CleanupAnalyzer.moc"
