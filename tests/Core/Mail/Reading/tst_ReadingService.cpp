/*
 * Runs whole reads through recentMessages() against a fixture mail store and checks which messages
 * come back, in what order and with what dates. A test creates the store and its folder, fills it,
 * then awaits the read. The read goes through an index program, a program for runs of positions
 * and, when messages are still missing, one for pairs. Progress shows these steps: 20 after the
 * index, 90 after the runs, 100 after the pairs or for an empty folder. Several tests use the
 * report of 20 as a hook to change the folder or stop the read between two programs.
 */
#include "Core/Mail/AppleScriptReadingService.h"
#include "Core/Mail/Reading/StoreFixture.h"
#include "Core/Models/WorkItem.h"
#include "support/AwaitTask.h"

#include <QJsonObject>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <algorithm>

using namespace Corvelle;

namespace {

const QString account = QStringLiteral("Travail");
const QString inbox = QStringLiteral("INBOX");

// Runs scripts through the program named by the build definition CORVELLE_OSASCRIPT, so the target
// has to define it.
AppleScriptReadingService service()
{
    return AppleScriptReadingService(OsascriptRunner(QStringLiteral(CORVELLE_OSASCRIPT)));
}

// The service lives in this coroutine's frame until the read ends. Progress is held by pointer, so
// the caller's list must outlive the task. Each value is appended before onProgress runs, and the
// check there matters because calling an empty std::function throws.
QCoro::Task<QList<ReadMessage>> read(int limit, int maxBody, QList<int>* progress,
                                     std::function<void(int)> onProgress = {}, std::stop_token stop = {},
                                     QString mailbox = inbox)
{
    AppleScriptReadingService reader = service();
    co_return co_await reader.recentMessages(
        account, mailbox, limit, maxBody,
        [progress, onProgress](int p) {
            progress->append(p);
            if (onProgress)
                onProgress(p);
        },
        stop);
}

QList<qint64> idsOf(const QList<ReadMessage>& messages)
{
    QList<qint64> ids;
    for (const ReadMessage& m : messages)
        ids.append(m.mailID);
    return ids;
}

// Adds `count` messages with ages 100, 200, ... seconds (the first added is the newest); returns their
// ids in that order.
QList<qint64> fill(Fixture::Store& fixture, int count, bool atTop = false)
{
    // Subject, Message-ID and age follow the same counter: i = 0 gives "Message 0", m0@x and 100
    // seconds. A second call repeats these values, so tests tell messages apart by the returned
    // ids.
    QList<Fixture::NewMessage> batch;
    for (int i = 0; i < count; ++i)
        batch.append(Fixture::received(
            Fixture::message(QStringLiteral("Message %1").arg(i), QStringLiteral("m%1@x").arg(i)),
            qint64(i + 1) * 100));
    return fixture.store().addMessages(account, inbox, batch, atTop);
}

} // namespace

class TestReadingService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test and points the standard paths at Qt's test locations, away from the
    // user's own files.
    void init() { QStandardPaths::setTestModeEnabled(true); }
    void readsTheNewestMessagesNewestFirst();
    void limit_data();
    void limit();
    void messageWithoutMessageID_getsTheIdIdentity();
    void futureDate_countsAsJustArrived();
    void slowIndex_datesEachMessageAtItsReception();
    void emptyFolder_reportsHundredAndReturnsNothing();
    void folderChangedBetweenPrograms_missingOnesComeThroughThePairs();
    void messageGoneBetweenPrograms_isLeftOut();
    void sourceOverTheCap_decodesWhatArrivedAndKeepsTheCutFlag();
    void failures_data();
    void failures();
    void cancelledDuringTheRead_throwsCancelled();
    void readerGoneDuringTheRead_stillReturnsTheMessages();
    void tenThousandMessages_readsTheFiftyNewest();
};

void TestReadingService::readsTheNewestMessagesNewestFirst()
{
    Fixture::Store fixture;
    fixture.store().createFolder(account, inbox);
    const QList<qint64> ids = fill(fixture, 8);
    QList<int> progress;
    const QList<ReadMessage> messages = Testing::await(read(5, 8000, &progress));
    QCOMPARE(idsOf(messages), ids.first(5));
    const ReadMessage& first = messages.front();
    QCOMPARE(first.subject, QStringLiteral("Message 0"));
    QCOMPARE(first.sender, QStringLiteral("Alice <alice@example.org>"));
    QCOMPARE(first.messageID, QStringLiteral("m0@x"));
    QCOMPARE(first.identity(), QStringLiteral("mail:Travail|INBOX|m0@x"));
    QCOMPARE(first.body, QStringLiteral("Bonjour"));
    // The age is 100 when the message is added and grows until the index runs; the range leaves a
    // minute for a slow machine.
    QVERIFY(first.ageSeconds >= 100 && first.ageSeconds < 160);
    QVERIFY(first.readAt.has_value());
    // Index 0...20, runs 20...90; no pair program, so the read ends at 90.
    QCOMPARE(progress.back(), 90);
    QVERIFY(std::is_sorted(progress.cbegin(), progress.cend()));
    // Other tests wait for exactly 20 to act after the index, so this value has to be reported and
    // not skipped.
    QVERIFY(progress.contains(20));
}

void TestReadingService::limit_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("count");
    // The limit is held between 5 and 50. The folder has 60 messages, more than the upper bound,
    // so the count comes from the limit and not from the size of the folder.
    QTest::addRow("below five reads five") << 3 << 5;
    QTest::addRow("above fifty reads fifty") << 80 << 50;
    QTest::addRow("in between as asked") << 12 << 12;
}

void TestReadingService::limit()
{
    QFETCH(int, limit);
    QFETCH(int, count);
    Fixture::Store fixture;
    fixture.store().createFolder(account, inbox);
    const QList<qint64> ids = fill(fixture, 60);
    QList<int> progress;
    QCOMPARE(idsOf(Testing::await(read(limit, 8000, &progress))), ids.first(count));
}

void TestReadingService::messageWithoutMessageID_getsTheIdIdentity()
{
    Fixture::Store fixture;
    fixture.store().createFolder(account, inbox);
    const qint64 id = fixture.store().addMessage(
        account, inbox, Fixture::received(Fixture::message(QStringLiteral("sans id")), 5));
    QList<int> progress;
    const QList<ReadMessage> messages = Testing::await(read(5, 8000, &progress));
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.front().messageID, QString());
    QCOMPARE(messages.front().identity(),
             QStringLiteral("mail:") + account + u'|' + inbox + QStringLiteral("|id-") + QString::number(id));
}

void TestReadingService::futureDate_countsAsJustArrived()
{
    Fixture::Store fixture;
    fixture.store().createFolder(account, inbox);
    // With these six, aged 100 to 600 seconds, the folder holds eight messages for a limit of
    // five. The undated one sorts last and falls outside; in a smaller folder it would be read
    // too.
    fill(fixture, 6);
    // A clock a little ahead of ours, and a message without any date received.
    const qint64 ahead = fixture.store().addMessage(
        account, inbox, Fixture::received(Fixture::message(QStringLiteral("ahead")), -30));
    const qint64 undated = fixture.store().addMessage(
        account, inbox, Fixture::received(Fixture::message(QStringLiteral("undated")), std::nullopt));
    QList<int> progress;
    const QList<ReadMessage> messages = Testing::await(read(5, 8000, &progress));
    QCOMPARE(messages.front().mailID, ahead);
    // The date 30 seconds ahead is reported as 0. It must not come out negative, since -1 stands
    // for an unknown age.
    QCOMPARE(messages.front().ageSeconds, 0);
    QVERIFY(!idsOf(messages).contains(undated));
}

// The ages are counted by the index program when it runs; a slow start of that program must not
// date the messages earlier than they arrived (a message of 03:00:00 shown at "2 h 59").
void TestReadingService::slowIndex_datesEachMessageAtItsReception()
{
    Fixture::Store fixture;
    fixture.store().createFolder(account, inbox);
    QDateTime received = QDateTime::currentDateTimeUtc().addSecs(-3 * 3600);
    received.setMSecsSinceEpoch(received.toMSecsSinceEpoch() / 1000 * 1000); // Mail's dates are whole seconds
    Fixture::NewMessage message;
    message.raw = Fixture::message(QStringLiteral("Trois heures"), QStringLiteral("m3h@x"));
    message.dateReceived = received;
    fixture.store().addMessages(account, inbox, {message}, false);
    // The delay is longer than the one second of tolerance below. If the read starts 10800.2 s
    // after reception and the ages are counted at 10801.7 s, the age is 10801; subtracting it from
    // the start time would date the message 0.8 s too early. The read time therefore has to belong
    // to the moment of counting.
    fixture.setProgramFaults(
        {{QStringLiteral("ReadIndex.applescript"), QJsonObject{{QStringLiteral("delayMs"), 1500}}}});

    QList<int> progress;
    const QList<ReadMessage> messages = Testing::await(read(5, 8000, &progress));
    QCOMPARE(messages.size(), 1);
    const ReadMessage& read = messages.front();
    QVERIFY(read.readAt && read.ageSeconds >= 0);
    const QDateTime dated = read.readAt->addSecs(-read.ageSeconds);
    // Never earlier than the reception; at most the second the index took to hand its ages back.
    QVERIFY2(dated >= received && dated <= received.addSecs(1),
             qPrintable(dated.toString(Qt::ISODateWithMs) + QStringLiteral(" for ") +
                        received.toString(Qt::ISODateWithMs)));
    // The work item is built from the same pair of read time and age, so it must not fall before
    // the reception either.
    const WorkItem item = WorkItem::fromReading(read, QDateTime::currentDateTimeUtc());
    QVERIFY(item.receivedAt);
    QVERIFY(*item.receivedAt >= received);
}

// With nothing to fetch, the read still has to finish its progress, or a display that waits for
// 100 would stay open.
void TestReadingService::emptyFolder_reportsHundredAndReturnsNothing()
{
    Fixture::Store fixture;
    fixture.store().createFolder(account, inbox);
    QList<int> progress;
    QVERIFY(Testing::await(read(5, 8000, &progress)).isEmpty());
    QCOMPARE(progress.back(), 100);
}

void TestReadingService::folderChangedBetweenPrograms_missingOnesComeThroughThePairs()
{
    Fixture::Store fixture;
    fixture.store().createFolder(account, inbox);
    // The index picks the ten newest ids before the arrivals. Afterwards the same positions hold
    // three new messages, and the last three of the ten have moved out of reach, so they are
    // fetched by the pair program. The new messages are left out, as they were not in the index.
    const QList<qint64> ids = fill(fixture, 20);
    // Once the index is done, three new messages arrive on top: every position moves down by three.
    bool delivered = false;
    // The flag keeps a repeated report of 20 from delivering twice. The lambda refers to locals,
    // which have to live until the read is over.
    auto deliver = [&](int p) {
        if (p == 20 && !delivered) {
            delivered = true;
            fill(fixture, 3, true);
        }
    };
    QList<int> progress;
    const QList<ReadMessage> messages = Testing::await(read(10, 8000, &progress, deliver));
    // Without this check the test would also pass if 20 were never reported and the folder never
    // changed.
    QVERIFY(delivered);
    QCOMPARE(idsOf(messages), ids.first(10));
    QCOMPARE(progress.back(), 100);
}

void TestReadingService::messageGoneBetweenPrograms_isLeftOut()
{
    Fixture::Store fixture;
    fixture.store().createFolder(account, inbox);
    fixture.store().createFolder(account, QStringLiteral("Archives"));
    const QList<qint64> ids = fill(fixture, 10);
    // The size check makes the move happen once, since nine messages are left after it. ids[1] is
    // the second newest, so it is among the five that the index chose.
    auto moveAway = [&](int p) {
        if (p == 20 && fixture.store().messages(account, inbox).size() == 10)
            fixture.store().moveMessage(account, inbox, ids[1], account, QStringLiteral("Archives"));
    };
    QList<int> progress;
    const QList<ReadMessage> messages = Testing::await(read(5, 8000, &progress, moveAway));
    // Four messages come back: the sixth newest does not fill the gap.
    QCOMPARE(idsOf(messages), (QList<qint64>{ids[0], ids[2], ids[3], ids[4]}));
}

void TestReadingService::sourceOverTheCap_decodesWhatArrivedAndKeepsTheCutFlag()
{
    Fixture::Store fixture;
    fixture.store().createFolder(account, inbox);
    QByteArray text;
    // The è is written as its two UTF-8 bytes, so the comparison below covers the charset as well
    // as the base64 decoding. The 9000 lines make about 417,000 bytes once encoded and folded.
    for (int i = 0; i < 9000; ++i)
        text += "Ligne " + QByteArray::number(i) + " du tr\xc3\xa8s long message.\n";
    const QByteArray encoded = text.toBase64();
    QByteArray raw = "From: a@x\r\nSubject: long\r\nContent-Type: text/plain; charset=utf-8\r\n"
                     "Content-Transfer-Encoding: base64\r\n\r\n";
    for (qsizetype i = 0; i < encoded.size(); i += 76)
        raw += encoded.mid(i, 76) + "\r\n";
    // The test means something only while the source is longer than the cap; raising the cap past
    // this size makes it fail here.
    QVERIFY(raw.size() > AppleScriptReadingService::sourceCap);
    fixture.store().addMessage(account, inbox, Fixture::received(raw, 10));
    QList<int> progress;
    const QList<ReadMessage> messages = Testing::await(read(5, 8000, &progress));
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.front().body.startsWith(QStringLiteral("Ligne 0 du tr\u00E8s long message.\nLigne 1 ")),
             qPrintable(messages.front().body.left(40)));
    QVERIFY(messages.front().bodyWasTruncated);
}

// An empty program injects no fault, and its error number is then unused. The missing folder needs
// none, because reading a mailbox the store does not have fails by itself. Script errors are built
// with an empty message, so the expected text is only the start of the real one.
void TestReadingService::failures_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("closeMail");
    QTest::addColumn<QString>("mailbox");
    // What the user reads first: the whole text, or a script error's number before its own message.
    QTest::addColumn<QString>("shown");

    QTest::addRow("Mail not running")
        << "" << 0 << true << "INBOX" << MailError::mailNotRunning().description();
    QTest::addRow("automation refused") << "ReadIndex.applescript" << -1743 << false << "INBOX"
                                        << MailError::automationDenied().description();
    QTest::addRow("time-out of the runs") << "ReadRuns.applescript" << -1712 << false << "INBOX"
                                          << MailError::script(-1712, QString()).description();
    QTest::addRow("missing folder") << "" << 0 << false << "Nulle part"
                                    << MailError::script(-1728, QString()).description();
}

void TestReadingService::failures()
{
    QFETCH(QString, program);
    QFETCH(int, error);
    QFETCH(bool, closeMail);
    QFETCH(QString, mailbox);
    QFETCH(QString, shown);
    Fixture::Store fixture;
    fixture.store().createFolder(account, inbox);
    fill(fixture, 6);
    if (!program.isEmpty())
        fixture.setProgramFaults({{program, QJsonObject{{QStringLiteral("error"), error}}}});
    if (closeMail)
        fixture.closeMail();
    QList<int> progress;
    try {
        // The read has to throw: reaching QFAIL means it returned messages. Only MailError is
        // caught, so another type of exception does not pass for the expected failure.
        Testing::await(read(5, 8000, &progress, {}, {}, mailbox));
        QFAIL("the read should fail");
    } catch (const MailError& e) {
        QVERIFY2(e.description().startsWith(shown), qPrintable(e.description()));
    }
}

void TestReadingService::cancelledDuringTheRead_throwsCancelled()
{
    Fixture::Store fixture;
    fixture.store().createFolder(account, inbox);
    fill(fixture, 6);
    // The hang keeps the runs from finishing, so the read cannot complete before the stop arrives.
    fixture.setProgramFaults(
        {{QStringLiteral("ReadRuns.applescript"), QJsonObject{{QStringLiteral("hang"), true}}}});
    std::stop_source source;
    // Stop once the index is done: the hanging run program is terminated, or never started.
    auto stopAfterIndex = [&source](int p) {
        // The timer lets the callback return first and fires from the event loop 50 ms later, when
        // the next program may already be running. A second report of 20 would do no harm, since
        // repeating request_stop() has no effect.
        if (p == 20)
            QTimer::singleShot(50, [&source] { source.request_stop(); });
    };
    QList<int> progress;
    QVERIFY_THROWS_EXCEPTION(Cancelled,
                             Testing::await(read(5, 8000, &progress, stopAfterIndex, source.get_token())));
}

// A read keeps what it needs in its own frame: the service value that started it may go away.
void TestReadingService::readerGoneDuringTheRead_stillReturnsTheMessages()
{
    Fixture::Store fixture;
    fixture.store().createFolder(account, inbox);
    const QList<qint64> ids = fill(fixture, 6);
    auto reader = std::make_unique<AppleScriptReadingService>(service());
    QCoro::Task<QList<ReadMessage>> task = reader->recentMessages(account, inbox, 5, 8000, {}, {});
    // The task must still be pending here; if it were already finished, destroying the reader
    // would prove nothing.
    QVERIFY(!task.isReady());
    reader.reset();
    QCOMPARE(idsOf(Testing::await(std::move(task))), ids.first(5));
}

void TestReadingService::tenThousandMessages_readsTheFiftyNewest()
{
    Fixture::Store fixture;
    fixture.store().createFolder(account, inbox);
    // Ages in a scattered order so that the newest are spread over the whole folder.
    QList<Fixture::NewMessage> batch;
    QList<std::pair<qint64, int>> ageByIndex;
    for (int i = 0; i < 10000; ++i) {
        // 7919 and 10000 share no factor, so i * 7919 % 10000 takes each value from 0 to 9999
        // once. Ages are therefore distinct, a minute apart, and no tie rule affects the expected
        // order: i = 0 gives 60 s, i = 1 gives 475200 s, i = 2 gives 350340 s.
        const qint64 age = 60 + qint64((i * 7919) % 10000) * 60;
        ageByIndex.append({age, i});
        batch.append(Fixture::received(Fixture::message(QStringLiteral("n%1").arg(i)), age));
    }
    const QList<qint64> ids = fixture.store().addMessages(account, inbox, batch, false);
    // Pairs sort by age first, so the first 50 carry the indexes of the newest messages, which
    // lead to their ids.
    std::sort(ageByIndex.begin(), ageByIndex.end());
    QList<qint64> expected;
    for (int k = 0; k < 50; ++k)
        expected.append(ids[ageByIndex[k].second]);

    QList<int> progress;
    const QList<ReadMessage> messages = Testing::await(read(50, 8000, &progress), 60000);
    QCOMPARE(idsOf(messages), expected);
    QCOMPARE(messages.front().subject, QStringLiteral("n%1").arg(ageByIndex.front().second));
}

// Awaiting tasks and firing the timer need an event loop, hence a core application, but no window
// system.
QTEST_GUILESS_MAIN(TestReadingService)
#include "tst_ReadingService.moc"
