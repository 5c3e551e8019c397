/*
 * Runs the script runner against a fake child program and checks how output, error text, exit and
 * signals turn into a result, progress reports or an exception. The child is driven by a small
 * script with one command per line, such as printing, pausing, hanging or dying by a signal. Most
 * tests start a task, let the event loop carry it to its end, and compare a record of how it
 * ended. The cancellation tests differ in when the stop is requested: before the launch, right
 * after it, in the middle of the run, or from inside the progress callback.
 */
#include "Core/Mail/OsascriptRunner.h"
#include "support/AwaitTask.h"
#include "support/HangBound.h"

#include <QCoroTask>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

using namespace Corvelle;

namespace {

// What one run ended with.
struct Outcome
{
    // A finished run sets exactly one of output, mailError, cleanupError and cancelled. progress
    // is filled in whichever way the run ended.
    std::optional<QString> output;
    std::optional<MailError> mailError;
    std::optional<CleanupError> cleanupError;
    bool cancelled = false;
    QList<int> progress;
};

// The runner and the arguments are taken by value, so they live in the coroutine frame while the
// child runs. progress is a bare pointer: the list must outlive the task.
QCoro::Task<QString> start(OsascriptRunner runner, QString script, QStringList args, QList<int>* progress,
                           std::stop_token stop)
{
    co_return co_await runner.run(
        std::move(script), std::move(args), [progress](int p) { progress->append(p); }, std::move(stop));
}

// Waits for the run and turns its exception into a field, so that a test can check which kind
// came. An exception of another type passes through and fails the test.
Outcome finish(QCoro::Task<QString> task, QList<int>* progress)
{
    Outcome outcome;
    try {
        outcome.output = Testing::await(std::move(task));
    } catch (const MailError& e) {
        outcome.mailError = e;
    } catch (const CleanupError& e) {
        outcome.cleanupError = e;
    } catch (const Cancelled&) {
        outcome.cancelled = true;
    }
    // Copied after the wait, because the callback appends to the list while the event loop runs.
    outcome.progress = *progress;
    return outcome;
}

OsascriptRunner fakeRunner()
{
    return OsascriptRunner(QStringLiteral(CORVELLE_FAKECHILD));
}

// The message of a script error numbered `code`, as the user reads it after that number; none for any
// other error.
std::optional<QString> scriptMessage(const MailError& error, int code)
{
    // The description with an empty message serves as the prefix: what follows it in the real
    // description is the message. A different code or kind of error doesn't match the prefix and
    // gives nullopt.
    const QString head = MailError::script(code, QString()).description();
    const QString shown = error.description();
    if (!shown.startsWith(head))
        return std::nullopt;
    return shown.mid(head.size());
}

} // namespace

class TestOsascriptRunner : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void run_data();
    void run();
    void run_passesArgumentsInOrderEvenWithLeadingDash();
    void floodedErrorOutput_messageKeepsABoundedTail_data();
    void floodedErrorOutput_messageKeepsABoundedTail();
    void cancelledBeforeLaunch_startsNoProcess();
    void cancelledWhileRunning_terminatesChildAndThrowsCancelled();
    void cancelledRightAfterLaunch_throwsCancelled();
    void stopFromTheProgressCallback_throwsCancelled();
    void missingExecutable_isScriptError();
};

// In the scripts a real line feed separates two commands, while "\\n" reaches the child as a
// backslash and an n and stands for a line feed in the text it prints. So "stderr a\\nb\nexit 1"
// prints two lines and then exits with 1.
void TestOsascriptRunner::run_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("output");  // expected standard output when the run succeeds
    QTest::addColumn<QString>("error");   // "", "mail:<case>", "cleanup"
    QTest::addColumn<int>("code");        // for mail:script
    QTest::addColumn<QString>("message"); // for mail:script
    QTest::addColumn<QList<int>>("progress");

    const QString none;
    // Both the separator inside the output and its final line feed must survive: standard output
    // is not trimmed.
    QTest::addRow("output returned unchanged")
        << "stdout 12\\x1f34\\n"
        << QStringLiteral("12\u001F34\n") << none << 0 << none << QList<int>{};
    QTest::addRow("invalid UTF-8 replaced")
        << "stdout a\\xffb\\n"
        << QStringLiteral("a\uFFFDb\n") << none << 0 << none << QList<int>{};
    // 150 becomes 100 and -3 becomes 0; the spaces and the tab around 42 are dropped, and a plus
    // sign is accepted.
    QTest::addRow("progress clamped and trimmed")
        << "stderr PROGRESS 150\\nPROGRESS -3\\nPROGRESS  42 \\t\\nPROGRESS +7\\n\nstdout ok"
        << "ok" << none << 0 << none << QList<int>{100, 0, 42, 7};
    // The pause makes the line likely to arrive in two pieces. A number may be read only once its
    // line feed is there; otherwise 4 would be reported before 42.
    QTest::addRow("progress line split across chunks reported once")
        << "stderr PROGRESS 4\npause 50\nstderr 2\\n\nstdout ok"
        << "ok" << none << 0 << none << QList<int>{42};
    // A progress line counts once it is ended by a line feed. What is left at exit goes into the
    // message instead, so nothing the child wrote is lost.
    QTest::addRow("progress without line feed at exit is error text, not progress")
        << "stderr PROGRESS 9\nexit 1" << none << "mail:script" << -1 << "PROGRESS 9" << QList<int>{};
    QTest::addRow("-600 is Mail not running")
        << "stderr execution error: Mail n'est pas ouvert. (-600)\\n\nexit 1" << none << "mail:mailNotRunning"
        << 0 << none << QList<int>{};
    // Line breaks at the end are ignored when looking for the closing number.
    QTest::addRow("trailing line breaks after the number")
        << "stderr boom (-600)\\n\\n\\n\nexit 1" << none << "mail:mailNotRunning" << 0 << none
        << QList<int>{};
    QTest::addRow("-1743 is automation refused") << "stderr not allowed (-1743)\nexit 1" << none
                                                 << "mail:automationDenied" << 0 << none << QList<int>{};
    QTest::addRow("9010 is a changed folder")
        << "stderr MAILBOX_CHANGED (9010)\nexit 1" << none << "cleanup" << 0 << none << QList<int>{};
    QTest::addRow("9005 is a missing folder")
        << "stderr nope (9005)\nexit 1" << none << "mail:mailboxNotFound" << 0 << none << QList<int>{};
    // The number counts as the error code only when its parenthesis ends the text. The full stop
    // after it prevents that, so the code falls back to -1 and the message keeps everything.
    QTest::addRow("character after the parenthesis gives -1")
        << "stderr Can't get item. (-1728).\nexit 1" << none << "mail:script" << -1
        << "Can't get item. (-1728)." << QList<int>{};
    QTest::addRow("other number keeps its code and the whole text")
        << "stderr first line\\nsecond (-1728)\nexit 1" << none << "mail:script" << -1728
        << "first line\nsecond (-1728)" << QList<int>{};
    // Both progress lines are reported and removed, and the lines around them join up as
    // "failed\n(-50)", whose end still gives the code -50.
    QTest::addRow("progress lines never in the message")
        << "stderr PROGRESS 10\\nfailed\\nPROGRESS 20\\n(-50)\\n\nexit 1" << none << "mail:script" << -50
        << "failed\n(-50)" << QList<int>{10, 20};
    // "PROGRESS x" and "PROGRESS " carry no number, so they stay in the message; the trailing
    // space and line feed are trimmed.
    QTest::addRow("malformed progress is error text")
        << "stderr PROGRESS x\\nPROGRESS \\n\nexit 2" << none << "mail:script" << -1 << "PROGRESS x\nPROGRESS"
        << QList<int>{};
    QTest::addRow("failure without error text")
        << "exit 1" << none << "mail:script" << -1 << "" << QList<int>{};
    // 99999999999 is larger than a 32-bit int can hold (2147483647), so it is not taken as a code,
    // but the text is kept whole.
    QTest::addRow("number out of range gives -1")
        << "stderr huge (99999999999)\nexit 1" << none << "mail:script" << -1 << "huge (99999999999)"
        << QList<int>{};
    // No stop was requested in this run. A child that dies by a signal counts as cancelled only if
    // the caller asked for it, otherwise its error text is reported.
    QTest::addRow("killed by someone else is a failure, not a cancellation")
        << QStringLiteral("stderr about to die\\n\nsignal %1").arg(SIGKILL) << none << "mail:script" << -1
        << "about to die" << QList<int>{};
    // The child dies without writing anything. "*" leaves the wording open, but run() still
    // requires the code -1 and a message that is not empty.
    QTest::addRow("crash is a failure, not a cancellation")
        << QStringLiteral("signal %1").arg(SIGSEGV) << none << "mail:script" << -1 << "*" << QList<int>{};
    QTest::addRow("SIGTERM from outside is a failure too")
        << QStringLiteral("signal %1").arg(SIGTERM) << none << "mail:script" << -1 << "*" << QList<int>{};
}

void TestOsascriptRunner::run()
{
    QFETCH(QString, script);
    QFETCH(QString, output);
    QFETCH(QString, error);
    QFETCH(int, code);
    QFETCH(QString, message);
    QFETCH(QList<int>, progress);

    QList<int> seen;
    const Outcome outcome = finish(start(fakeRunner(), script, {}, &seen, {}), &seen);
    QVERIFY(!outcome.cancelled);
    // Compared before the branches below, so the progress is checked for successful and failing
    // rows alike.
    QCOMPARE(outcome.progress, progress);
    if (error.isEmpty()) {
        QVERIFY2(outcome.output.has_value(),
                 qPrintable(outcome.mailError ? outcome.mailError->description() : QString()));
        QCOMPARE(*outcome.output, output);
        return;
    }
    if (error == u"cleanup") {
        QVERIFY(outcome.cleanupError.has_value());
        QCOMPARE(outcome.cleanupError->kind(), CleanupError::Case::mailboxChanged);
        return;
    }
    QVERIFY(outcome.mailError.has_value());
    if (error == u"mail:script") {
        if (message != u"*") {
            QCOMPARE(*outcome.mailError, MailError::script(code, message));
        } else {
            const std::optional<QString> said = scriptMessage(*outcome.mailError, code);
            QVERIFY2(said && !said->isEmpty(), qPrintable(outcome.mailError->description()));
        }
    } else if (error == u"mail:mailNotRunning") {
        QCOMPARE(*outcome.mailError, MailError::mailNotRunning());
    } else if (error == u"mail:automationDenied") {
        QCOMPARE(*outcome.mailError, MailError::automationDenied());
    } else if (error == u"mail:mailboxNotFound") {
        // Only the kind is compared here, not the whole error as in the neighbouring branches.
        QCOMPARE(outcome.mailError->kind(), MailError::Case::mailboxNotFound);
    } else {
        // Catches a mistyped expectation in a row, which would otherwise pass without checking
        // anything.
        QFAIL("unknown expectation");
    }
}

void TestOsascriptRunner::run_passesArgumentsInOrderEvenWithLeadingDash()
{
    QList<int> seen;
    // "-e" and "--" look like options and must still arrive as plain arguments; the last one adds
    // a space and accented letters. The child prints one argument per line, so the expected output
    // ends with a line feed too.
    const QStringList args{QStringLiteral("Compte"), QStringLiteral("-e"), QStringLiteral("--"),
                           QStringLiteral("été 2:3")};
    const Outcome outcome = finish(start(fakeRunner(), QStringLiteral("args"), args, &seen, {}), &seen);
    QVERIFY(outcome.output.has_value());
    QCOMPARE(*outcome.output, args.join(u'\n') + u'\n');
}

// "flood N text" writes the text N times to standard error. The error number comes at the very
// end, so it survives only if the runner keeps the tail and not the beginning.
void TestOsascriptRunner::floodedErrorOutput_messageKeepsABoundedTail_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("ending"); // how the message ends
    QTest::addColumn<QList<int>>("progress");

    QTest::addRow("8 MB on one line, then the error")
        << "flood 8000000 x\nstderr \\nfailed (-1728)\\n\nexit 1"
        << "failed (-1728)" << QList<int>{};
    QTest::addRow("half a million lines") << "flood 500000 line\\n\nstderr last (-1728)\nexit 1"
                                          << "line\nlast (-1728)" << QList<int>{};
    // Each é takes two bytes (C3 A9), so a cut made by byte count can fall between them and leave
    // a lone A9 at the start.
    QTest::addRow("cut inside a two-byte character") << "flood 3000000 \\xc3\\xa9\nstderr x (-1728)\nexit 1"
                                                     << QStringLiteral("éx (-1728)") << QList<int>{};
    // 600000 bytes without a line feed come before the progress line. The cut in that long line
    // must not hide the line after it, and the progress line must still be taken out of the
    // message.
    QTest::addRow("progress after a long line is still progress")
        << "flood 300000 xx\nstderr \\nPROGRESS 55\\nfailed (-1728)\nexit 1"
        << "xx\nfailed (-1728)" << QList<int>{55};
}

// A child that pours out error output must not make the message (or the memory) grow with it: the
// message keeps the end, where the error number is, and starts on a character boundary.
void TestOsascriptRunner::floodedErrorOutput_messageKeepsABoundedTail()
{
    QFETCH(QString, script);
    QFETCH(QString, ending);
    QFETCH(QList<int>, progress);

    QList<int> seen;
    const Outcome outcome = finish(start(fakeRunner(), script, {}, &seen, {}), &seen);
    QVERIFY(outcome.mailError.has_value());
    QCOMPARE(outcome.progress, progress);
    const std::optional<QString> said = scriptMessage(*outcome.mailError, -1728);
    QVERIFY2(said, qPrintable(outcome.mailError->description()));
    const QString message = *said;
    // The upper bound is 64 * 1024 characters plus one for the leading "…". The lower bound is
    // half of that because the é row needs two bytes per character: 65536 bytes hold about 32768
    // of them.
    QVERIFY2(message.size() <= 64 * 1024 + 1, qPrintable(QString::number(message.size())));
    QVERIFY2(message.size() >= 32 * 1024, qPrintable(QString::number(message.size())));
    QVERIFY(message.startsWith(u'…'));
    QVERIFY(message.endsWith(ending));
    // A character cut in half would be decoded as the replacement character, so this checks that
    // the tail starts on a whole one.
    QVERIFY(!message.contains(QChar::ReplacementCharacter));
}

void TestOsascriptRunner::cancelledBeforeLaunch_startsNoProcess()
{
    QTemporaryDir dir;
    const QString marker = dir.filePath(QStringLiteral("started"));
    std::stop_source source;
    source.request_stop();
    QList<int> seen;
    // The child's one command would create the marker file, so a missing marker shows that the
    // command never ran.
    const Outcome outcome =
        finish(start(fakeRunner(), QStringLiteral("touch ") + marker, {}, &seen, source.get_token()), &seen);
    QVERIFY(outcome.cancelled);
    QVERIFY(!QFile::exists(marker));
}

void TestOsascriptRunner::cancelledWhileRunning_terminatesChildAndThrowsCancelled()
{
    QTemporaryDir dir;
    const QString marker = dir.filePath(QStringLiteral("started"));
    std::stop_source source;
    QList<int> seen;
    QCoro::Task<QString> task = start(
        fakeRunner(), QStringLiteral("stderr PROGRESS 30\\n\ntouch ") + marker + QStringLiteral("\nhang"), {},
        &seen, source.get_token());
    // The marker is created by the command before "hang", so once it exists the child is surely
    // running, and it can't end by itself. Waiting here also keeps the event loop turning.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), Testing::hangBoundMs);
    source.request_stop();
    const Outcome outcome = finish(std::move(task), &seen);
    QVERIFY(outcome.cancelled);
    QVERIFY(!outcome.mailError.has_value());
}

// The stop arrives before the event loop has seen the child start: the termination still reaches it.
void TestOsascriptRunner::cancelledRightAfterLaunch_throwsCancelled()
{
    std::stop_source source;
    QList<int> seen;
    QCoro::Task<QString> task = start(fakeRunner(), QStringLiteral("hang"), {}, &seen, source.get_token());
    source.request_stop();
    // The stop doesn't finish the task on the spot: the exception arrives through the event loop,
    // while finish() waits.
    QVERIFY(!task.isReady());
    const Outcome outcome = finish(std::move(task), &seen);
    QVERIFY(outcome.cancelled);
}

// The callback runs inside the runner's own standard-error handling; a stop from there is only posted.
void TestOsascriptRunner::stopFromTheProgressCallback_throwsCancelled()
{
    std::stop_source source;
    QList<int> seen;
    // Declared before the task so that it is destroyed after it. This test calls run() directly
    // because it needs a callback of its own in place of the one in start().
    const OsascriptRunner runner = fakeRunner();
    QCoro::Task<QString> task = runner.run(
        QStringLiteral("stderr PROGRESS 10\\n\nhang"), {},
        [&seen, &source](int p) {
            seen.append(p);
            source.request_stop();
        },
        source.get_token());
    const Outcome outcome = finish(std::move(task), &seen);
    QVERIFY(outcome.cancelled);
    // The value whose callback asked for the stop is still recorded, and nothing is reported after
    // it.
    QCOMPARE(outcome.progress, QList<int>{10});
}

void TestOsascriptRunner::missingExecutable_isScriptError()
{
    QTemporaryDir dir;
    QList<int> seen;
    // The path lies in a new, empty temporary directory, so the program can't exist and the launch
    // itself fails. The error must be a script error with the code -1; its wording is left open.
    const Outcome outcome = finish(start(OsascriptRunner(dir.filePath(QStringLiteral("no-such-tool"))),
                                         QStringLiteral("stdout x"), {}, &seen, {}),
                                   &seen);
    QVERIFY(outcome.mailError.has_value());
    QVERIFY2(scriptMessage(*outcome.mailError, -1), qPrintable(outcome.mailError->description()));
}

QTEST_GUILESS_MAIN(TestOsascriptRunner)
#include "tst_OsascriptRunner.moc"
