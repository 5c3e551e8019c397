// The whole application as a user starts it: `scripts/run` under a virtual X display, with a seeded
// local mail store, a key in a private Secret Service and a fake vendor on the loopback server. The
// test drives the real window with the keyboard and the mouse (xdotool), finds where to click on a twin
// of the window laid out in this process, and writes a screenshot of each step to
// $CORVELLE_BINARY_DIR/view-renders/.

#include "App/AppDelegate.h"
#include "App/AppState.h"
#include "App/MainWindow.h"
#include "App/RootView.h"
#include "Core/AI/AIProviderKind.h"
#include "Core/AI/AIService.h"
#include "Core/AI/AnthropicProvider.h"
#include "Core/AI/URLSessionTransport.h"
#include "Core/Mail/AppleScriptCleanupService.h"
#include "Core/Mail/AppleScriptReadingService.h"
#include "Core/Mail/MailAutomationService.h"
#include "Core/Persistence/AnalysisCache.h"
#include "Core/Persistence/Defaults.h"
#include "Core/Persistence/FolderChoice.h"
#include "Core/Persistence/PreferencesStore.h"
#include "Core/Persistence/SettingsDefaults.h"
#include "Core/Security/KeychainService.h"
#include "Features/Flow/AnalysisConsentSheet.h"
#include "Features/Flow/AnalysisModel.h"
#include "Features/Flow/FlowModel.h"
#include "Features/Flow/MailReadModel.h"
#include "Features/Flow/MailReadStatusBar.h"
#include "Features/Settings/SidebarView.h"
#include "Features/Shared/DSButton.h"
#include "Features/Shared/Fonts.h"
#include "Platform/MailStandIn/StandInScriptHost.h"
#include "support/AwaitTask.h"
#include "support/LoopbackHttpServer.h"
#include "support/VendorAnswers.h"
#include "support/ViewRenders.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListView>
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

// The vendor's answer to every analysis: a client waiting for a reply today.
LoopbackHttpServer::Route analysisAnswer()
{
    LoopbackHttpServer::Route route;
    route.headers = {{"Content-Type", "application/json"}};
    route.body = VendorAnswers::anthropic(VendorAnswers::analysisText(), QStringLiteral("claude-haiku"));
    return route;
}

const int kReadLimit = 10;

} // namespace

class JourneyTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    LoopbackHttpServer m_vendor;
    QProcess m_app;
    QString m_window;
    QString m_requestLog;

    // A twin of the application's window, laid out in this process at the same size but never
    // mapped, over the same folder read: where a control sits in it is where it sits in the real
    // window.
    InMemoryDefaults m_twinDefaults;
    QTemporaryDir m_twinCache;
    std::unique_ptr<AppState> m_twinState;
    AppDelegate m_twinDelegate;
    std::unique_ptr<MainWindow> m_twin;

    QString path(const QString& relative) const { return m_home.filePath(relative); }

    // Where an X window of the application sits on the screen.
    static QPoint windowOrigin(const QString& window)
    {
        const QString geometry =
            xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window})
                .value_or(QString());
        QPoint origin;
        for (const QString& line : geometry.split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("X=")))
                origin.setX(line.mid(2).toInt());
            else if (line.startsWith(QLatin1String("Y=")))
                origin.setY(line.mid(2).toInt());
        }
        return origin;
    }

    // A visible window of the application other than the main window (a sheet), or "".
    QString otherWindow()
    {
        const QString ids = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                     QStringLiteral("--pid"), QString::number(m_app.processId())})
                                .value_or(QString());
        for (const QString& id : ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            if (id != m_window)
                return id;
        }
        return {};
    }

    // Clicks the screen at `target`.
    static void clickScreen(const QPoint& target)
    {
        QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(target.x()),
                         QString::number(target.y())}));
        QVERIFY(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
    }

    // Clicks the real window at the place of `local` in `widget` of the twin.
    void clickAt(QWidget* widget, const QPoint& local)
    {
        clickScreen(windowOrigin(m_window) + widget->mapTo(m_twin.get(), local));
    }

    // Clicks the sidebar row titled `title`.
    void clickSidebarRow(const QString& title)
    {
        QListView* list = m_twin->rootView()->sidebar()->list();
        QAbstractItemModel* model = list->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            if (index.data(Qt::DisplayRole).toString() == title) {
                clickAt(list->viewport(), list->visualRect(index).center());
                return;
            }
        }
        QFAIL(qPrintable(QStringLiteral("no sidebar row ") + title));
    }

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
        image.save(ViewRenders::folder() + QStringLiteral("/journey-") + name + QStringLiteral(".png"));
        return image;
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
        keychain.save(QStringLiteral("sk-journey"), AIProviderKinds::keyAccount(AIProviderKind::anthropic));
        m_vendor.setRoute("/v1/messages", analysisAnswer());

        // The settings a returning user has: the presentation seen, the work inbox read last time,
        // Anthropic at the fake vendor's address.
        const QString config = path(QStringLiteral("config"));
        QDir().mkpath(config + QStringLiteral("/com.lumeroc.Corvelle"));
        {
            SettingsDefaults defaults(config + QStringLiteral("/com.lumeroc.Corvelle/defaults.json"));
            PreferencesStore preferences(defaults);
            preferences.setOnboardingCompleted(true);
            preferences.rememberLastRead(
                FolderChoice{QStringLiteral("Atelier Lumeroc"), QStringLiteral("INBOX")}, kReadLimit);
            preferences.ai()->setDefaultProvider(AIProviderKind::anthropic);
            defaults.setValue(QStringLiteral("ai.baseURL.anthropic"), m_vendor.baseUrl().toString());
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
                                QStringLiteral("--name"), QStringLiteral("Brivane$")})
                           .value_or(QString())
                           .section(QLatin1Char('\n'), 0, 0);
            if (m_window.isEmpty())
                QTest::qWait(250);
        }
        QVERIFY2(!m_window.isEmpty(), "the main window never showed");

        DS::Font::registerFonts();
        qputenv("CORVELLE_MAIL_STORE", store.toUtf8());
        // The twin has a key too (its consent sheet is laid out, never answered) and reads the same
        // folder the same way.
        auto secrets = std::make_shared<InMemorySecretStore>();
        secrets->save(QStringLiteral("sk-twin"), AIProviderKinds::keyAccount(AIProviderKind::anthropic));
        const OsascriptRunner runner(QStringLiteral(OSASCRIPT_PROGRAM));
        m_twinDefaults.setValue(QStringLiteral("onboarding.completed.v1"), true);
        m_twinState = std::make_unique<AppState>(
            AIService({std::make_shared<AnthropicProvider>(std::make_shared<URLSessionTransport>(),
                                                           QUrl(QStringLiteral("http://127.0.0.1:9/")))},
                      secrets),
            std::make_shared<MailAutomationService>(std::make_shared<MailStandIn::StandInScriptHost>(store)),
            std::make_shared<AppleScriptCleanupService>(runner),
            std::make_shared<AppleScriptReadingService>(runner),
            std::make_unique<PreferencesStore>(m_twinDefaults),
            std::make_unique<AnalysisCache>(m_twinCache.path(), secrets));
        m_twinState->preferences().ai()->setDefaultProvider(AIProviderKind::anthropic);
        m_twinState->preferences().rememberLastRead(
            FolderChoice{QStringLiteral("Atelier Lumeroc"), QStringLiteral("INBOX")}, kReadLimit);
        m_twin = std::make_unique<MainWindow>(*m_twinState, m_twinDelegate, MainWindow::Options{});
        m_twin->setAttribute(Qt::WA_DontShowOnScreen);
        m_twin->resize(MainWindow::defaultSize());
        m_twin->show();
        QTRY_COMPARE_WITH_TIMEOUT(m_twinState->mailReadModel().phase().kind(),
                                  MailReadModel::Phase::Kind::done, 60000);
        QCOMPARE(m_twinState->flowModel().items().size(), kReadLimit);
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

    // "Analyser…" of the status bar asks for consent; nothing reaches the vendor before the sheet's
    // "Analyser", then every message read is analysed by the vendor.
    void analysesTheFolderWithTheVendorAfterConsent()
    {
        auto* twinBar = m_twin->findChild<MailReadStatusBar*>();
        QVERIFY(twinBar && twinBar->analyseButton()->isVisible());
        clickAt(twinBar->analyseButton(), twinBar->analyseButton()->rect().center());

        // The twin's sheet gives where the start button sits in the real one.
        QTest::mouseClick(twinBar->analyseButton(), Qt::LeftButton);
        AnalysisConsentSheet* twinSheet = nullptr;
        QTRY_VERIFY((twinSheet = m_twin->findChild<AnalysisConsentSheet*>()) != nullptr);
        twinSheet->hide();
        const QPoint inSheet =
            twinSheet->startButton()->mapTo(twinSheet, twinSheet->startButton()->rect().center());

        QString sheetWindow;
        QTRY_VERIFY_WITH_TIMEOUT(!(sheetWindow = otherWindow()).isEmpty(), 10000);
        screenshot(QStringLiteral("2-consent"));
        QVERIFY(m_vendor.received.isEmpty());
        clickScreen(windowOrigin(sheetWindow) + inSheet);
        QTRY_COMPARE_WITH_TIMEOUT(m_vendor.received.size(), kReadLimit, 60000);
        QTRY_VERIFY_WITH_TIMEOUT(otherWindow().isEmpty(), 10000);
        screenshot(QStringLiteral("3-analysed"));
        for (const LoopbackHttpServer::Received& request : std::as_const(m_vendor.received))
            QCOMPARE(request.header("x-api-key"), QByteArray("sk-journey"));
    }

    void settingsOpenAndCloseFromTheKeyboard()
    {
        type(QStringLiteral("ctrl+comma"));
        const QImage settings = screenshot(QStringLiteral("4-settings"));
        type(QStringLiteral("Escape"));
        QVERIFY(screenshot(QStringLiteral("5-settings-closed")) != settings);
        QVERIFY(m_app.state() == QProcess::Running);
    }

    void cleanupScreenOpensFromTheSidebar()
    {
        const QImage flow = screenshot(QStringLiteral("6-flow"));
        clickSidebarRow(QStringLiteral("Nettoyage"));
        const QImage cleanup = screenshot(QStringLiteral("7-cleanup"));
        QVERIFY2(cleanup != flow, "the clean-up screen did not show");
        clickSidebarRow(QStringLiteral("À traiter"));
        QVERIFY(screenshot(QStringLiteral("8-back-to-flow")) != cleanup);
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
