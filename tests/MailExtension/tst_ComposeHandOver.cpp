// The extension as Mail runs it (through the stand-in Mail), and its compose URL reaching the running
// application through the desktop: the desktop entry registered in a private data home, the desktop's
// opener, and a real `corvelle <url>` process started by it.
#include "App/RunningApplication.h"
#include "Core/Persistence/InterfaceLanguage.h"
#include "Features/Shared/Fonts.h"
#include "MailExtension/ExtensionHost.h"
#include "MailExtension/ExtensionLog.h"
#include "MailExtension/MailExtension.h"
#include "support/HangBound.h"
#include "support/NamedChild.h"

#include <QPushButton>
#include <QStandardPaths>
#include <QtTest>
#include <sys/stat.h>

using namespace Corvelle;
using Corvelle::Testing::RunningApplication;

// Two kinds of test live here: some run MAIL_TOOL as a child process and judge it by exit code and
// output, the last one clicks a panel in this process and waits for the effect on a
// RunningApplication. That last test changes environment variables of the whole process, so a test
// placed after it would inherit them.
class ComposeHandOverTest : public QObject
{
    Q_OBJECT

    struct Result
    {
        // Stays -1 when the program did not start, did not finish in time or crashed, so it cannot
        // be mistaken for one of the exit codes 0, 1 and 2 that the tests expect.
        int exitCode = -1;
        QByteArray out;
        QByteArray err;
    };

    // The default environment is read anew at each call, so variables set earlier with qputenv
    // reach the child.
    static Result run(const QString& program, const QStringList& arguments,
                      const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
    {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        Result result;
        // Each wait has its own bound. On a timeout the QProcess destructor kills the child, and
        // the caller gets -1 with empty output.
        if (!process.waitForStarted(::Testing::hangBoundMs) ||
            !process.waitForFinished(::Testing::hangBoundMs))
            return result;
        // An exit code means something only after a normal exit, so a crash is mapped to -1.
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.out = process.readAllStandardOutput();
        result.err = process.readAllStandardError();
        return result;
    }

private Q_SLOTS:
    void initTestCase()
    {
        DS::Font::registerFonts();
        InterfaceLanguage::apply({QStringLiteral("fr")});
    }

    void standInMail_decideAction_getsNoAction()
    {
        QTemporaryDir dir;
        const QString message = dir.filePath(QStringLiteral("incoming.eml"));
        QFile file(message);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("From: a@example.org\r\nSubject: Bonjour\r\n\r\nCorps\r\n");
        // Closing flushes the text to disk before the other process reads it.
        file.close();

        Result result = run(QStringLiteral(MAIL_TOOL), {QStringLiteral("decide-action"), message});
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.out, QByteArray(QFile::encodeName(message) + ": no action\n"));

        // A message that cannot be read gives 1, as distinct from the 2 of a malformed command
        // line.
        result = run(QStringLiteral(MAIL_TOOL),
                     {QStringLiteral("decide-action"), dir.filePath(QStringLiteral("missing.eml"))});
        QCOMPARE(result.exitCode, 1);
        QVERIFY(result.err.contains("cannot read"));
    }

    // Only a regular file is read, so a pipe or an endless device ends in an error at once; the file's
    // name reaches the terminal with its control characters escaped.
    void standInMail_decideAction_readsRegularFilesAndEscapesNames_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("output");
        QTest::addRow("a pipe") << QStringLiteral("pipe") << 1 << QByteArray("not a regular file");
        QTest::addRow("an endless device")
            << QStringLiteral("device") << 1 << QByteArray("not a regular file");
        // Newline, tab and backslash take their short escapes, and the other control characters
        // become hexadecimal: ESC is shown as \x1b and U+009B as \x9b, by its code point and not
        // by its two UTF-8 bytes. The printable "[31m" stays as it is.
        QTest::addRow("a name with control characters")
            << QStringLiteral("name") << 0 << QByteArray("a\\nb\\x1b[31m\\t\\\\c\\x9b.eml: no action\n");
    }
    void standInMail_decideAction_readsRegularFilesAndEscapesNames()
    {
        QFETCH(QString, kind);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, output);
        QTemporaryDir dir;
        QString path;
        if (kind == QLatin1String("pipe")) {
            path = dir.filePath(QStringLiteral("incoming.eml"));
            // Nobody opens the writing end, so a tool that simply opened the pipe for reading
            // would block until the time limit and give -1 instead of 1.
            QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        } else if (kind == QLatin1String("device")) {
            path = QStringLiteral("/dev/zero");
        } else {
            path = dir.filePath(QStringLiteral("a\nb\x1b[31m\t\\c\u009b.eml"));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("From: a@example.org\r\n\r\nCorps\r\n");
        }
        const Result result = run(QStringLiteral(MAIL_TOOL), {QStringLiteral("decide-action"), path});
        QCOMPARE(result.exitCode, exitCode);
        // The verdict goes to standard output and an error to standard error, so the exit code
        // tells which one to search.
        const QByteArray shown = exitCode == 0 ? result.out : result.err;
        QVERIFY2(shown.contains(output), shown.constData());
        QVERIFY(!result.out.contains('\x1b') && !result.err.contains('\x1b'));
    }

    void standInMail_refusesMalformedRequests_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addRow("no sessions") << QStringList{QStringLiteral("compose"), QStringLiteral("--sessions"),
                                                    QStringLiteral("0")};
        QTest::addRow("not a count") << QStringList{QStringLiteral("compose"), QStringLiteral("--sessions"),
                                                    QStringLiteral("two")};
        QTest::addRow("no message") << QStringList{QStringLiteral("decide-action")};
    }
    void standInMail_refusesMalformedRequests()
    {
        QFETCH(QStringList, arguments);
        QCOMPARE(run(QStringLiteral(MAIL_TOOL), arguments).exitCode, 2);
    }

    // The panel's button opens the URL through the desktop; the desktop finds the application's entry
    // for the scheme and starts `corvelle corvelle://compose`, which hands it to the running instance.
    void panelButton_reachesTheRunningApplicationThroughTheDesktopEntry()
    {
        const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
        QVERIFY2(!opener.isEmpty(), "xdg-open is missing: scripts/install-deps installs xdg-utils");

        // Declared ahead of the application and the mail host, so the directory is removed only
        // after both are gone.
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString applications = home.filePath(QStringLiteral("data/applications"));
        const QString bin = home.filePath(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(applications) && QDir().mkpath(bin) &&
                QDir().mkpath(home.filePath(QStringLiteral("config"))));
        // The copy keeps its file name because xdg-mime below refers to the entry by that name.
        QVERIFY(QFile::copy(qEnvironmentVariable("CORVELLE_SOURCE_DIR") +
                                QStringLiteral("/resources/desktop/com.lumeroc.Corvelle.desktop"),
                            applications + QStringLiteral("/com.lumeroc.Corvelle.desktop")));
        // The entry starts "corvelle" from the PATH, as an installed one does.
        QVERIFY(QFile::link(QStringLiteral(CORVELLE_PROGRAM), bin + QStringLiteral("/corvelle")));

        // Set on this process so that xdg-mime, the opener and the program it starts all inherit
        // the values. They must be in place before the first of these runs.
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
        // The private folder goes in front, so its link wins over a corvelle installed elsewhere
        // on the PATH.
        qputenv("PATH", QFile::encodeName(bin) + ':' + qgetenv("PATH"));
        // The desktop's opener looks at the scheme's handler only where there is a display; nothing
        // here connects to it (the programs run offscreen).
        if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            qputenv("DISPLAY", ":99");
        QCOMPARE(run(QStringLiteral("xdg-mime"),
                     {QStringLiteral("default"), QStringLiteral("com.lumeroc.Corvelle.desktop"),
                      QStringLiteral("x-scheme-handler/corvelle")})
                     .exitCode,
                 0);

        RunningApplication app;
        QVERIFY(app.start());
        // Without this check, an assistant already showing would let the wait after the click
        // succeed at once.
        QVERIFY(!app.showsAssistant());

        // Log entries are dropped during this test. The guard resets the sink even when a failed
        // check returns early, and as it is declared before the extension and the host, it acts
        // after both are destroyed.
        CorvelleExtension::Logger::setSink([](const CorvelleExtension::LogEntry&) {});
        const auto restore = qScopeGuard([] { CorvelleExtension::Logger::setSink({}); });
        CorvelleExtension::MailExtension extension;
        CorvelleExtension::ComposeHost mail(extension);
        QWidget* compose = mail.openSession();
        QVERIFY(QTest::qWaitForWindowExposed(compose));
        QTest::mouseClick(::Testing::namedChild<QPushButton>(compose, u"openAssistantButton"_qs),
                          Qt::LeftButton);

        // The click returns long before the opener and the second process have done their work, so
        // the state is polled. The intent is read only once the assistant shows.
        QTRY_VERIFY_WITH_TIMEOUT(app.showsAssistant(), ::Testing::hangBoundMs);
        QCOMPARE(app.state->lastExtensionIntent(), SharedConstants::Intent::composeAssistant);
    }
};

QTEST_MAIN(ComposeHandOverTest)
#include "tst_ComposeHandOver.moc"
