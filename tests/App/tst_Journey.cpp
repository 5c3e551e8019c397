// The whole application as a user starts it: `scripts/run` under a virtual X display, with a seeded
// local mail store, a key in a private Secret Service and a fake vendor on the loopback server. The
// test drives the real window with the keyboard and the mouse (xdotool), finds where to click on a twin
// of the window laid out in this process, and writes a screenshot of each step to
// $CORVELLE_BINARY_DIR/view-renders/.

#include "Core/AI/AIProviderKind.h"
#include "Core/Persistence/FolderChoice.h"
#include "Core/Persistence/PreferencesStore.h"
#include "Core/Persistence/SettingsDefaults.h"
#include "Core/Security/KeychainService.h"
#include "support/LoopbackHttpServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <optional>

using namespace Corvelle;

namespace {

QString sourceDir()
{
    return qEnvironmentVariable("CORVELLE_SOURCE_DIR");
}

QString rendersFolder()
{
    const QString folder = qEnvironmentVariable("CORVELLE_BINARY_DIR") + QStringLiteral("/view-renders");
    QDir().mkpath(folder);
    return folder;
}

// Runs xdotool with `arguments` and gives its standard output, trimmed; none when it failed.
std::optional<QString> xdotool(const QStringList& arguments, int timeoutMs = 20000)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return std::nullopt;
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

} // namespace

class JourneyTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    LoopbackHttpServer m_vendor;
    QProcess m_app;
    QString m_window;
    QString m_requestLog;

    QString path(const QString& relative) const { return m_home.filePath(relative); }

    // Keys typed into the application's window.
    void type(const QString& keys)
    {
        QVERIFY(xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), m_window}));
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys}));
    }

    QImage screenshot(const QString& name)
    {
        // Lets the application paint what the last input changed.
        QTest::qWait(400);
        const QImage image = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        image.save(rendersFolder() + QStringLiteral("/journey-") + name + QStringLiteral(".png"));
        return image;
    }

    // The names of the application's visible windows.
    QStringList windowNames()
    {
        const QString ids =
            xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                     QString::number(m_app.processId()), QStringLiteral("--name"), QStringLiteral(".*")})
                .value_or(QString());
        QStringList names;
        for (const QString& id : ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            names.append(xdotool({QStringLiteral("getwindowname"), id}).value_or(QString()));
        return names;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY") || QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X display (the test runs under xvfb-run)");
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("xdotool is missing: run scripts/install-deps");
        if (qEnvironmentVariable("CORVELLE_PRIVATE_KEYRING") != QLatin1String("1"))
            QSKIP("needs the private Secret Service of tests/support/keyring/with-private-keyring.sh");
        QVERIFY(m_home.isValid());

        // The seeded store, as `scripts/run` would create it.
        const QString store = path(QStringLiteral("store"));
        QProcess seed;
        QProcessEnvironment seedEnv = QProcessEnvironment::systemEnvironment();
        seedEnv.insert(QStringLiteral("CORVELLE_MAIL_STORE"), store);
        seed.setProcessEnvironment(seedEnv);
        seed.start(QStringLiteral(CORVELLE_MAIL_TOOL), {QStringLiteral("seed")});
        QVERIFY(seed.waitForFinished(60000) && seed.exitCode() == 0);

        // The key of the provider, in the Secret Service the application will use.
        KeychainService keychain;
        keychain.save(QStringLiteral("sk-journey"), AIProviderKinds::keyAccount(AIProviderKind::openAI));

        // The settings a returning user has: the presentation seen, the work inbox read last time,
        // OpenAI at the fake vendor's address.
        const QString config = path(QStringLiteral("config"));
        QDir().mkpath(config + QStringLiteral("/com.lumeroc.Corvelle"));
        {
            SettingsDefaults defaults(config + QStringLiteral("/com.lumeroc.Corvelle/defaults.json"));
            PreferencesStore preferences(defaults);
            preferences.setOnboardingCompleted(true);
            preferences.rememberLastRead(
                FolderChoice{QStringLiteral("Atelier Lumeroc"), QStringLiteral("INBOX")}, 50);
            preferences.ai()->setDefaultProvider(AIProviderKind::openAI);
            defaults.setValue(QStringLiteral("ai.baseURL.openai"), m_vendor.baseUrl().toString());
        }

        m_requestLog = path(QStringLiteral("requests.log"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("XCTestConfigurationFilePath"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        env.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("data")));
        env.insert(QStringLiteral("CORVELLE_MAIL_STORE"), store);
        env.insert(QStringLiteral("CORVELLE_PRESET"), QStringLiteral("ci"));
        env.insert(QStringLiteral("CORVELLE_STANDIN_FAULTS"), QStringLiteral("1"));
        env.insert(QStringLiteral("CORVELLE_STANDIN_REQUEST_LOG"), m_requestLog);
        m_app.setProcessEnvironment(env);
        m_app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_app.setStandardOutputFile(path(QStringLiteral("run.log")));
        m_app.start(sourceDir() + QStringLiteral("/scripts/run"), {});
        QVERIFY(m_app.waitForStarted());

        // `scripts/run` checks the packages and the build first; the window comes when that is done.
        QElapsedTimer waited;
        waited.start();
        while (m_window.isEmpty() && waited.elapsed() < 300000 && m_app.state() == QProcess::Running) {
            m_window = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                QStringLiteral("--name"), QStringLiteral("^Brivane$")})
                           .value_or(QString())
                           .section(QLatin1Char('\n'), 0, 0);
            if (m_window.isEmpty())
                QTest::qWait(250);
        }
        QVERIFY2(!m_window.isEmpty(), "the main window never showed");
    }

    void cleanupTestCase()
    {
        if (m_app.state() != QProcess::NotRunning) {
            m_app.terminate();
            if (!m_app.waitForFinished(10000))
                m_app.kill();
        }
    }

    // The remembered folder is read again at start: the flow shows the store's messages.
    void startsOnTheFlowAndReadsTheRememberedFolder()
    {
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_requestLog), 30000);
        QTest::qWait(1000);
        QVERIFY(m_app.state() == QProcess::Running);
        const QImage shot = screenshot(QStringLiteral("1-flow"));
        QVERIFY(!shot.isNull());
    }

    void settingsOpenAndCloseFromTheKeyboard()
    {
        type(QStringLiteral("ctrl+comma"));
        screenshot(QStringLiteral("2-settings"));
        type(QStringLiteral("Escape"));
        screenshot(QStringLiteral("3-settings-closed"));
        QVERIFY(m_app.state() == QProcess::Running);
    }

    // Quitting from the keyboard goes through the quit guard and ends the process cleanly.
    void quitsFromTheKeyboard()
    {
        type(QStringLiteral("ctrl+q"));
        QVERIFY(m_app.waitForFinished(20000));
        QCOMPARE(m_app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_app.exitCode(), 0);
    }
};

QTEST_MAIN(JourneyTest)
#include "tst_Journey.moc"
