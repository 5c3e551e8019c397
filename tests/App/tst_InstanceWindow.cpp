// The running application's window and a real later `corvelle <url>` process.
#include "App/RunningApplication.h"
#include "Core/Models/WorkQueue.h"
#include "Core/Persistence/InterfaceLanguage.h"
#include "Features/Shared/Fonts.h"

#include <QtTest>

using namespace Corvelle;
using Corvelle::Testing::RunningApplication;

class InstanceWindowTest : public QObject
{
    Q_OBJECT

    // Runs the real program with `arguments` and returns its exit code (-1: it did not end normally).
    static int runCorvelle(const QStringList& arguments)
    {
        QProcess process;
        process.setProcessEnvironment(RunningApplication::childEnvironment());
        QSignalSpy finished(&process, &QProcess::finished);
        process.start(QStringLiteral(CORVELLE_PROGRAM), arguments);
        // The event loop runs while it waits, so the instance of this process can answer.
        if (!process.waitForStarted(5000) || !finished.wait(15000))
            return -1;
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

private Q_SLOTS:
    void initTestCase()
    {
        DS::Font::registerFonts();
        InterfaceLanguage::apply({QStringLiteral("fr")});
    }

    // The real program on the demonstration services, in a fresh runtime folder: it paints its window,
    // reports its start-up figures when asked (the start-up benchmark reads them) and ends by itself.
    void program_paintsItsWindowAndReportsItsStartUp()
    {
        QTemporaryDir runtime;
        QProcessEnvironment environment = RunningApplication::childEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        environment.insert(QStringLiteral("CORVELLE_STARTUP_REPORT"), QStringLiteral("0"));
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(CORVELLE_PROGRAM), {QStringLiteral("-QuorelDemoServices")});
        QVERIFY(process.waitForStarted(5000));
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        const QList<QByteArray> lines = process.readAllStandardOutput().trimmed().split('\n');
        QCOMPARE(lines.size(), 2);
        const QList<QByteArray> paint = lines.at(0).split(' ');
        QCOMPARE(paint.size(), 4);
        QCOMPARE(paint.at(0), QByteArray("first-paint"));
        QCOMPARE(paint.at(1), QByteArray("-1.0"));
        QVERIFY(paint.at(2).toDouble() > 0 && paint.at(3).toDouble() > 0);
        QVERIFY(lines.at(1).startsWith("settled "));
    }

    void secondProcess_composeUrl_switchesTheRootViewToTheAssistant()
    {
        RunningApplication app;
        QVERIFY(app.start());
        QVERIFY(!app.showsAssistant());

        QCOMPARE(runCorvelle({QStringLiteral("corvelle://compose")}), 0);
        QTRY_VERIFY_WITH_TIMEOUT(app.showsAssistant(), 5000);
        QCOMPARE(app.state->lastExtensionIntent(), SharedConstants::Intent::composeAssistant);

        // Another URL of the scheme leaves the window where it is; the same request again switches again.
        app.window->rootView()->navigation()->setDestination(Destination::ofQueue(WorkQueue::toProcess));
        QCOMPARE(runCorvelle({QStringLiteral("corvelle://settings")}), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!app.state->lastExtensionIntent().has_value(), 5000);
        QVERIFY(!app.showsAssistant());
        QCOMPARE(runCorvelle({QStringLiteral("corvelle://compose")}), 0);
        QTRY_VERIFY_WITH_TIMEOUT(app.showsAssistant(), 5000);
    }
};

QTEST_MAIN(InstanceWindowTest)
#include "tst_InstanceWindow.moc"
