/*
 * Checks the text side of reading mail: hand-built script output goes in, and the ordered ids,
 * position ranges and decoded messages that come out are compared with expected values. No script
 * runs and no mail store takes part. index() builds the output that newestIDs() and
 * newestEntries() sort, while record() builds one message record for parseDetails(). Both rely on
 * the separators US and RS, so their layout has to follow what the parsers expect. The last tests
 * cover the two keys of a ReadMessage, identity() and contentHash().
 */
#include "Core/Mail/AppleScriptReadingService.h"
#include "Core/Mail/MessageIdentity.h"
#include "Core/Mail/Reading/ScriptOutput.h"

#include <QCryptographicHash>
#include <QTest>

using namespace Corvelle;
using Service = AppleScriptReadingService;

namespace {

using namespace ScriptOutput;

// Ids and ages are parallel lists matched by place: ids 1, 2 with ages 10, 20 become 1 US 2 RS 10
// US 20 and a line feed. Lengths are not checked, so a row can pass lists that do not match.
QString index(const QStringList& ids, const QStringList& ages)
{
    return ids.join(US) + RS + ages.join(US) + u'\n';
}

// Ends without RS, so a test with several records must put it between them. The cut flag is text
// so that rows can try other spellings.
QString record(qint64 id, const QString& cut, const QString& source)
{
    return QString::number(id) + US + cut + US + source;
}

} // namespace

// A slot ending in _data fills the table for the test of the same name, which runs once per row,
// so the two names must stay in step.
class TestReadingHelpers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newestIDs_data();
    void newestIDs();
    void newestEntries_keepsFirstPositionAndAgeOfARepeatedId();
    void runs_data();
    void runs();
    void parseDetails_decodesARecord();
    void parseDetails_skipsMalformedRecords();
    void parseDetails_readsTheMessageIdAsTheStoreDoes_data();
    void parseDetails_readsTheMessageIdAsTheStoreDoes();
    void parseDetails_truncation_data();
    void parseDetails_truncation();
    void identity_data();
    void identity();
    void contentHash_coversTheReadableFieldsOnly();
    void contentHash_differsWithTheBodyLimit();
};

void TestReadingHelpers::newestIDs_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QList<qint64>>("ids");

    QTest::addRow("empty folder: no id but one empty age") << index({}, {QString()}) << 5 << QList<qint64>{};
    QTest::addRow("smaller age first")
        << index(L({"1", "2", "3"}), L({"30", "10", "20"})) << 5 << QList<qint64>{2, 3, 1};
    // Age -1 means unknown. Ids 2 and 3 tie at 5, so 3 comes first; ids 1 and 4 are both unknown
    // and go last, again with the larger id first.
    QTest::addRow("unknown ages last, larger id first on ties")
        << index(L({"1", "2", "3", "4"}), L({"-1", "5", "5", "-1"})) << 5 << QList<qint64>{3, 2, 4, 1};
    QTest::addRow("limit cuts") << index(L({"1", "2", "3"}), L({"3", "2", "1"})) << 2 << QList<qint64>{3, 2};
    QTest::addRow("fractional ages truncate")
        << index(L({"1", "2"}), L({"10.9", "10.2"})) << 5 << QList<qint64>{2, 1};
    // Here -4 is a date slightly ahead and ranks before 60, while exactly -1 still means unknown.
    // Treating negative ages alike would push the newest message to the end.
    QTest::addRow("future date counts as just arrived, not unknown")
        << index(L({"1", "2", "3"}), L({"60", "-4", "-1"})) << 5 << QList<qint64>{2, 1, 3};
    QTest::addRow("non-number age is unknown")
        << index(L({"1", "2"}), L({"abc", "7"})) << 5 << QList<qint64>{2, 1};
    QTest::addRow("huge age is unknown")
        << index(L({"1", "2"}), L({"1e300", "7"})) << 5 << QList<qint64>{2, 1};
    // Dropping x leaves one id for two ages. Pairing by place no longer holds, so the result is
    // empty rather than id 1 with a doubtful age.
    QTest::addRow("non-integer ids dropped, counts then differ")
        << index(L({"1", "x"}), L({"1", "2"})) << 5 << QList<qint64>{};
    QTest::addRow("three parts") << index(L({"1"}), L({"1"})) + RS << 5 << QList<qint64>{};
    QTest::addRow("no separator") << QStringLiteral("garbage") << 5 << QList<qint64>{};
}

void TestReadingHelpers::newestIDs()
{
    QFETCH(QString, output);
    QFETCH(int, limit);
    QFETCH(QList<qint64>, ids);
    QCOMPARE(Service::newestIDs(output, limit), ids);
}

void TestReadingHelpers::newestEntries_keepsFirstPositionAndAgeOfARepeatedId()
{
    // An entry is id, position counted from 1, and age. Sorting uses the ages 10, 20 and 50 of the
    // three places, so id 7 comes out twice, and its position 3 does not appear.
    const QList<Service::IndexEntry> entries =
        Service::newestEntries(index(L({"7", "8", "7"}), L({"50", "20", "10"})), 5);
    // The second 7 has the smaller age and sorts first, but the entry keeps the first position and age.
    QCOMPARE(entries, (QList<Service::IndexEntry>{{7, 1, 50}, {8, 2, 20}, {7, 1, 50}}));
}

void TestReadingHelpers::runs_data()
{
    QTest::addColumn<QList<qint64>>("positions");
    QTest::addColumn<QList<qint64>>("bounds"); // first, last, first, last...

    // From 2 to 5 two positions are skipped, so the range goes on; from 5 to 9 three are skipped,
    // so a new one starts. A range can therefore include positions that were not asked for, here 3
    // and 4.
    QTest::addRow("gaps of two are bridged") << QList<qint64>{1, 2, 5, 9, 10} << QList<qint64>{1, 5, 9, 10};
    QTest::addRow("unsorted with duplicates") << QList<qint64>{10, 1, 10, 2} << QList<qint64>{1, 2, 10, 10};
    QTest::addRow("gap of three splits") << QList<qint64>{1, 5} << QList<qint64>{1, 1, 5, 5};
    QTest::addRow("none") << QList<qint64>{} << QList<qint64>{};
}

void TestReadingHelpers::runs()
{
    QFETCH(QList<qint64>, positions);
    QFETCH(QList<qint64>, bounds);
    QList<qint64> flat;
    for (const Service::PositionRange& range : Service::runs(positions, 2))
        flat << range.first << range.last;
    QCOMPARE(flat, bounds);
}

void TestReadingHelpers::parseDetails_decodesARecord()
{
    // The three line breaks between the two lines of text come out as one blank line, CRLF becomes
    // LF, and the last line break is dropped.
    const QString source =
        QStringLiteral("Message-ID:  <abc@x> \r\nFrom: =?utf-8?Q?Ren=C3=A9?= <r@x>\r\nReply-To: "
                       "r2@x\r\nSubject: Salut\r\n\r\nLigne 1\r\n\r\n\r\nLigne 2\r\n");
    const QList<ReadMessage> messages =
        Service::parseDetails(record(42, QStringLiteral("false"), source) + u'\n', {{42, 99}},
                              QStringLiteral("Compte"), QStringLiteral("INBOX/Sous"), 8000);
    QCOMPARE(messages.size(), 1);
    const ReadMessage& m = messages.front();
    QCOMPARE(m.mailID, 42);
    QCOMPARE(m.messageID, QStringLiteral("abc@x"));
    QCOMPARE(m.sender, QStringLiteral("René <r@x>"));
    QCOMPARE(m.replyTo, QStringLiteral("r2@x"));
    QCOMPARE(m.subject, QStringLiteral("Salut"));
    QCOMPARE(m.ageSeconds, 99);
    QCOMPARE(m.body, QStringLiteral("Ligne 1\n\nLigne 2"));
    QVERIFY(!m.bodyWasTruncated);
    QCOMPARE(m.account, QStringLiteral("Compte"));
    QCOMPARE(m.mailbox, QStringLiteral("INBOX/Sous"));
    // parseDetails() leaves the time of reading empty; messages that come from recentMessages()
    // have it set.
    QVERIFY(!m.readAt.has_value());
}

// One reading of the Message-ID for the flow and for the look-up by Message-ID: the header's
// encoded words decoded, then brackets, white space of every kind and a byte order mark removed at
// both ends.
void TestReadingHelpers::parseDetails_readsTheMessageIdAsTheStoreDoes_data()
{
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("messageID");
    const QString id = QStringLiteral("id@x");
    QTest::addRow("plain") << QStringLiteral("<id@x>") << id;
    QTest::addRow("doubled brackets") << QStringLiteral("<<id@x>>") << id;
    // =3C, =40 and =3E stand for <, @ and >. The brackets appear only after decoding, so removing
    // brackets first would leave them in the id.
    QTest::addRow("encoded word") << QStringLiteral("=?utf-8?q?=3Cid=40x=3E?=") << id;
    QTest::addRow("byte order mark") << QStringLiteral("\uFEFF<id@x>") << id;
    QTest::addRow("lone carriage return") << QStringLiteral("<id@x>\r") << id;
    QTest::addRow("no-break space") << QStringLiteral("<id@x>\u00A0") << id;
    QTest::addRow("inner space kept") << QStringLiteral("<id @x>") << QStringLiteral("id @x");
    QTest::addRow("only brackets") << QStringLiteral("<>") << QString();
}

void TestReadingHelpers::parseDetails_readsTheMessageIdAsTheStoreDoes()
{
    QFETCH(QString, header);
    QFETCH(QString, messageID);
    const QString source = QStringLiteral("Message-ID: ") + header + QStringLiteral("\nSubject: s\n\nb");
    const QList<ReadMessage> messages = Service::parseDetails(record(7, QStringLiteral("false"), source), {},
                                                              QString(), QStringLiteral("INBOX"), 100);
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().messageID, messageID);
    // Both functions get the same source. If their readings differed, the id of a read message
    // would not match the one found when looking it up in the store.
    QCOMPARE(MessageIdentity::ofSource(source), messageID);
}

void TestReadingHelpers::parseDetails_skipsMalformedRecords()
{
    // Skipped are an id that is not a number, a record of two fields, and the empty pieces between
    // two RS and after the last. Record 6 stays: without a blank line its source is header only,
    // so the body is empty, and with no entry in the age map its age is -1.
    const QString output = QStringLiteral("x") + US + QStringLiteral("false") + US +
                           QStringLiteral("Subject: a\n\nb") + RS + QStringLiteral("5") + US +
                           QStringLiteral("false") + RS + RS +
                           record(6, QStringLiteral("false"), QStringLiteral("no blank line")) + RS;
    const QList<ReadMessage> messages = Service::parseDetails(output, {}, {}, {}, 100);
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.front().mailID, 6);
    QCOMPARE(messages.front().body, QString());
    QCOMPARE(messages.front().ageSeconds, -1);
}

void TestReadingHelpers::parseDetails_truncation_data()
{
    QTest::addColumn<QString>("cut");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("truncated");

    QTest::addRow("short text of a cut source is still truncated") << "true"
                                                                   << "court" << 100 << "court" << true;
    // Each é is an e plus a combining accent: 8 code units, but 6 visible characters. A limit of 3
    // keeps 5 code units; counting code units instead would cut after the t.
    QTest::addRow("limit in user-perceived characters")
        << "false" << QStringLiteral("e\u0301te\u0301 ok") << 3 << QStringLiteral("e\u0301te\u0301") << true;
    QTest::addRow("exactly the limit") << "false"
                                       << "abcd" << 4 << "abcd" << false;
    QTest::addRow("flag other than true is false") << "TRUE"
                                                   << "abc" << 10 << "abc" << false;
}

void TestReadingHelpers::parseDetails_truncation()
{
    QFETCH(QString, cut);
    QFETCH(QString, text);
    QFETCH(int, limit);
    QFETCH(QString, body);
    QFETCH(bool, truncated);
    const QList<ReadMessage> messages =
        Service::parseDetails(record(1, cut, QStringLiteral("Subject: s\n\n") + text), {}, {}, {}, limit);
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.front().body, body);
    QCOMPARE(messages.front().bodyWasTruncated, truncated);
}

void TestReadingHelpers::identity_data()
{
    QTest::addColumn<QString>("messageID");
    QTest::addColumn<QString>("identity");
    // The account A|B contains the separator and goes in unchanged, so an identity is a key to
    // compare, not one to split back into its parts.
    QTest::addRow("with Message-ID, nothing escaped") << "m@x"
                                                      << "mail:A|B|C|m@x";
    QTest::addRow("without Message-ID, Mail's id in its place") << ""
                                                                << "mail:A|B|C|id-77";
}

void TestReadingHelpers::identity()
{
    QFETCH(QString, messageID);
    QFETCH(QString, identity);
    ReadMessage m;
    m.mailID = 77;
    m.account = QStringLiteral("A|B");
    m.mailbox = QStringLiteral("C");
    m.messageID = messageID;
    QCOMPARE(m.identity(), identity);
}

// The expected digest fixes the field order and the 0x1F between fields; changing either gives an
// unchanged message another hash. In the literal the b stands apart because \x1fb would be read as
// a single hex escape.
void TestReadingHelpers::contentHash_coversTheReadableFieldsOnly()
{
    ReadMessage a;
    a.sender = QStringLiteral("s");
    a.replyTo = QStringLiteral("r");
    a.subject = QStringLiteral("t");
    a.body = QStringLiteral("b");
    // SHA-256 of "s\x1Fr\x1Ft\x1Fb".
    QCOMPARE(a.contentHash(), QString::fromLatin1(QCryptographicHash::hash("s\x1fr\x1ft\x1f"
                                                                           "b",
                                                                           QCryptographicHash::Sha256)
                                                      .toHex()));
    ReadMessage b = a;
    b.messageID = QStringLiteral("other");
    b.ageSeconds = 5;
    b.bodyWasTruncated = true;
    b.readAt = QDateTime::currentDateTimeUtc();
    QCOMPARE(b.contentHash(), a.contentHash());
    b.subject = QStringLiteral("u");
    QVERIFY(b.contentHash() != a.contentHash());
}

// One read keeps 100 of the 300 characters, the other keeps them all. The cut flag is not hashed,
// so the difference comes from the body, and hashes compare meaningfully only between reads with
// the same limit.
void TestReadingHelpers::contentHash_differsWithTheBodyLimit()
{
    const QString output =
        record(1, QStringLiteral("false"), QStringLiteral("Subject: s\n\n") + QString(300, u'x'));
    const ReadMessage small = Service::parseDetails(output, {}, {}, {}, 100).front();
    const ReadMessage large = Service::parseDetails(output, {}, {}, {}, 8000).front();
    QVERIFY(small.contentHash() != large.contentHash());
}

QTEST_APPLESS_MAIN(TestReadingHelpers)
#include "tst_ReadingHelpers.moc"
