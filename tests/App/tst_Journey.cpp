// The whole application as a user starts it: `scripts/run` under a virtual X display, with a seeded
// local mail store, a key in a private Secret Service and a fake vendor on the loopback server. The
// test drives the real window with the keyboard and the mouse (xdotool), finds where to click on a twin
// of the window laid out in this process, and writes a screenshot of each step to
// $CORVELLE_BINARY_DIR/view-renders/.

#include "App/AppDelegate.h"
#include "App/AppState.h"
#include "App/MainWindow.h"
#include "App/RootView.h"
#include "App/XWindows.h"
#include "Core/AI/AIProviderKind.h"
#include "Core/AI/AIService.h"
#include "Core/AI/AnthropicProvider.h"
#include "Core/AI/FlowAnalysisParser.h"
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
#include "Features/Chrome/SidebarView.h"
#include "Features/Flow/AnalysisConsentSheet.h"
#include "Features/Flow/AnalysisModel.h"
#include "Features/Flow/FlowModel.h"
#include "Features/Flow/MailReadModel.h"
#include "Features/Flow/MailReadStatusBar.h"
#include "Features/Shared/DSButton.h"
#include "Features/Shared/Fonts.h"
#include "Platform/MailStandIn/StandInScriptHost.h"
#include "support/AwaitTask.h"
#include "support/LoopbackHttpServer.h"
#include "support/NamedChild.h"
#include "support/VendorAnswers.h"
#include "support/ViewRenders.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDialog>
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
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdlib>
#include <functional>
#include <optional>

using namespace Corvelle;
using namespace XWindows;

namespace {

QString sourceDir()
{
    return qEnvironmentVariable("CORVELLE_SOURCE_DIR");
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

// The limit of every wait for the application: a state reached late on a loaded machine is no
// failure, one never reached is.
const int kLongWait = 180000;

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
    static QPoint windowOrigin(const QString& window) { return windowGeometry(window).topLeft(); }

    // A visible window of the application other than the main window (a sheet), or "".
    QString otherWindow()
    {
        for (const QString& id : visibleWindows(m_app.processId())) {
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

    // Where the sidebar row titled `title` sits in the twin's sidebar, or none.
    std::optional<QPoint> sidebarRow(const QString& title) const
    {
        auto* list = Testing::namedChild<QListView>(m_twin.get(), u"sidebarList"_qs);
        QAbstractItemModel* model = list->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            if (index.data(Qt::DisplayRole).toString() == title)
                return list->visualRect(index).center();
        }
        return std::nullopt;
    }

    // Clicks the sidebar row titled `title` in the real window and, with `alsoInTheTwin`, in the twin.
    void clickSidebarRow(const QString& title, bool alsoInTheTwin = false)
    {
        const std::optional<QPoint> at = sidebarRow(title);
        QVERIFY2(at, qPrintable(QStringLiteral("no sidebar row ") + title));
        QWidget* viewport = Testing::namedChild<QListView>(m_twin.get(), u"sidebarList"_qs)->viewport();
        clickAt(viewport, *at);
        if (alsoInTheTwin)
            QTest::mouseClick(viewport, Qt::LeftButton, {}, *at);
    }

    // The share of the pixels of `a` and `b` (same size) that differ by at most a few levels in each
    // channel: a region the application painted like the twin is close to 1, another content far below.
    static double likeness(const QImage& a, const QImage& b)
    {
        if (a.isNull() || a.size() != b.size())
            return 0.0;
        const QImage x = a.convertToFormat(QImage::Format_RGB32);
        const QImage y = b.convertToFormat(QImage::Format_RGB32);
        qint64 same = 0;
        for (int row = 0; row < x.height(); ++row) {
            const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
            const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
            for (int column = 0; column < x.width(); ++column) {
                if (std::abs(qRed(p[column]) - qRed(q[column])) <= 8 &&
                    std::abs(qGreen(p[column]) - qGreen(q[column])) <= 8 &&
                    std::abs(qBlue(p[column]) - qBlue(q[column])) <= 8)
                    ++same;
            }
        }
        return double(same) / double(qint64(x.width()) * x.height());
    }

    // Where `widget` sits in its twin window `twinWindow`.
    static QRect placeIn(QWidget* twinWindow, QWidget* widget)
    {
        return QRect(widget->mapTo(twinWindow, QPoint(0, 0)), widget->size());
    }

    // What the twin paints for `widget`, with its window active and inactive: the sidebar and the
    // window's chrome dim their texts in an inactive window, and whether the real window is active
    // depends on where the pointer last went.
    static QList<QImage> twinLooks(QWidget* twinWindow, QWidget* widget)
    {
        QList<QImage> looks;
        for (QWidget* active : {twinWindow, static_cast<QWidget*>(nullptr)}) {
            QApplication::setActiveWindow(active);
            looks.append(twinWindow->grab(placeIn(twinWindow, widget)).toImage());
        }
        return looks;
    }

    // What a wait on the real window last saw, for the failure message and the images left behind.
    double m_lastLikeness = 0.0;
    QImage m_lastShown;
    QImage m_lastExpected;

    // True when the real window `window` shows one of `looks` at `place` (in window coordinates). A
    // state to wait for: it holds only once the application has laid out and painted that content,
    // however long that takes.
    bool realShows(const QString& window, const QRect& place, const QList<QImage>& looks)
    {
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        m_lastShown = screen.copy(QRect(windowOrigin(window) + place.topLeft(), place.size()));
        m_lastLikeness = 0.0;
        for (const QImage& look : looks) {
            const double found = likeness(m_lastShown, look);
            if (found >= m_lastLikeness) {
                m_lastLikeness = found;
                m_lastExpected = look;
            }
        }
        return m_lastLikeness >= 0.97;
    }

    // Waits for `condition`; when it never holds, leaves what the real window last showed beside
    // what the twin shows in the build folder and says how alike they were.
    bool waitFor(const std::function<bool()>& condition, const char* what)
    {
        m_lastLikeness = 0.0;
        m_lastShown = m_lastExpected = QImage();
        if (QTest::qWaitFor(condition, kLongWait))
            return true;
        const QString stem =
            ViewRenders::folder() + QStringLiteral("/journey-failed-") + QString::fromUtf8(what);
        m_lastShown.save(stem + QStringLiteral("-shown.png"));
        m_lastExpected.save(stem + QStringLiteral("-twin.png"));
        qWarning("%s: not reached, last likeness %.3f", what, m_lastLikeness);
        return false;
    }

    // Waits for the real main window to carry the title `title`, as the window manager reads it.
    bool waitForTitle(const QString& title)
    {
        QString shown;
        const auto carries = [&] {
            shown = xdotool({QStringLiteral("getwindowname"), m_window}).value_or(QString());
            return shown == title;
        };
        if (QTest::qWaitFor(carries, kLongWait))
            return true;
        qWarning("the window is titled \"%s\", not \"%s\"", qPrintable(shown), qPrintable(title));
        return false;
    }

    // A sheet of the twin as the real application should show it: drawn in its own window or inside
    // the main window, at the same place, with the same content.
    struct SheetLook
    {
        bool ownWindow = false;
        QRect place; // in the coordinates of the window that shows it
        QList<QImage> looks;
    };
    static SheetLook sheetLook(QWidget* twinSheet)
    {
        QWidget* top = twinSheet->window();
        return {top == twinSheet, placeIn(top, twinSheet), twinLooks(top, twinSheet)};
    }
    // The real window that shows `sheet`, or "" while there is none.
    QString sheetWindow(const SheetLook& sheet) { return sheet.ownWindow ? otherWindow() : m_window; }
    bool realShowsSheet(const SheetLook& sheet)
    {
        const QString window = sheetWindow(sheet);
        return !window.isEmpty() && realShows(window, sheet.place, sheet.looks);
    }
    bool realSheetGone(const SheetLook& sheet)
    {
        return sheet.ownWindow ? otherWindow().isEmpty() : !realShows(m_window, sheet.place, sheet.looks);
    }

    // The twin's dialog that shows, if any.
    QDialog* visibleDialog() const
    {
        for (QDialog* dialog : m_twin->findChildren<QDialog*>()) {
            if (dialog->isVisible())
                return dialog;
        }
        return nullptr;
    }

    // Keys typed into the application's window.
    void type(const QString& keys)
    {
        QVERIFY(xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), m_window}));
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys}));
    }

    // The screen as it is now: each step first waits for the state it shows.
    QImage screenshot(const QString& name)
    {
        const QImage image = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        image.save(ViewRenders::folder() + QStringLiteral("/journey-") + name + QStringLiteral(".png"));
        return image;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (const char* missing = displayMissing())
            QSKIP(missing);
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
        QVERIFY(seed.waitForFinished(kLongWait) && seed.exitCode() == 0);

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
            // The title is the destination's name alone: the window is found by its class.
            m_window = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                QStringLiteral("--class"), QStringLiteral("^Corvelle$")})
                           .value_or(QString())
                           .section(QLatin1Char('\n'), 0, 0);
            if (m_window.isEmpty())
                QTest::qWait(250);
        }
        if (m_window.isEmpty() && m_app.state() == QProcess::NotRunning) {
            // `scripts/run` ended first: its build or the application failed, as its output says.
            QFile log(path(QStringLiteral("run.log")));
            QVERIFY(log.open(QIODevice::ReadOnly));
            qWarning("scripts/run ended with %d; its output ends with:\n%s", m_app.exitCode(),
                     log.readAll().right(4000).constData());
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
                      SecretWorker::make(secrets)),
            std::make_shared<MailAutomationService>(std::make_shared<MailStandIn::StandInScriptHost>(store)),
            std::make_shared<AppleScriptCleanupService>(runner),
            std::make_shared<AppleScriptReadingService>(runner),
            std::make_unique<PreferencesStore>(m_twinDefaults),
            std::make_unique<AnalysisCache>(m_twinCache.path(), SecretWorker::make(secrets)));
        m_twinState->preferences().ai()->setDefaultProvider(AIProviderKind::anthropic);
        m_twinState->preferences().rememberLastRead(
            FolderChoice{QStringLiteral("Atelier Lumeroc"), QStringLiteral("INBOX")}, kReadLimit);
        m_twin = std::make_unique<MainWindow>(*m_twinState, m_twinDelegate, MainWindow::Options{});
        m_twin->setAttribute(Qt::WA_DontShowOnScreen);
        m_twin->resize(1200, 760); // the window's first size
        m_twin->show();
        // The twin is painted active and inactive in turn, like the real window may be.
        QApplication::setActiveWindow(m_twin.get());
        QVERIFY(m_twin->isActiveWindow());
        QApplication::setActiveWindow(nullptr);
        QVERIFY(!m_twin->isActiveWindow());
        // Only this run's failures leave images behind.
        QDir renders(ViewRenders::folder());
        for (const QString& stale : renders.entryList({QStringLiteral("journey-failed-*")}))
            renders.remove(stale);
        QTRY_COMPARE_WITH_TIMEOUT(m_twinState->mailReadModel().phase().kind(),
                                  MailReadModel::Phase::Kind::done, kLongWait);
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

    // The remembered folder is read again at start: the flow shows the store's messages, and once
    // the read has ended the status bar offers their analysis where the twin's does.
    void startsOnTheFlowAndReadsTheRememberedFolder()
    {
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_requestLog), kLongWait);
        auto* twinBar = m_twin->findChild<MailReadStatusBar*>();
        QVERIFY(twinBar);
        auto* analyse = Testing::namedChild<DS::DSButton>(twinBar, u"analyse"_qs);
        QVERIFY(analyse->isVisible());
        const QRect barPlace = placeIn(m_twin.get(), analyse);
        const QList<QImage> barLooks = twinLooks(m_twin.get(), analyse);
        QVERIFY(waitFor([&] { return realShows(m_window, barPlace, barLooks); }, "analyse-button"));
        QVERIFY(m_app.state() == QProcess::Running);
        const QImage shot = screenshot(QStringLiteral("1-flow"));
        QVERIFY(!shot.isNull());
    }

    // "Analyser…" of the status bar asks for consent; nothing reaches the vendor before the sheet's
    // "Analyser", then every message read is analysed by the vendor.
    void analysesTheFolderWithTheVendorAfterConsent()
    {
        auto* twinBar = m_twin->findChild<MailReadStatusBar*>();
        QVERIFY(twinBar);
        auto* analyse = Testing::namedChild<DS::DSButton>(twinBar, u"analyse"_qs);
        QVERIFY(analyse->isVisible());
        clickAt(analyse, analyse->rect().center());

        // The twin's sheet gives where the start button sits in the real one; the twin declines.
        QTest::mouseClick(analyse, Qt::LeftButton);
        AnalysisConsentSheet* twinSheet = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((twinSheet = m_twin->findChild<AnalysisConsentSheet*>()) != nullptr &&
                                     twinSheet->isVisible(),
                                 kLongWait);
        const SheetLook sheet = sheetLook(twinSheet);
        const auto* start = Testing::namedChild<DS::DSButton>(twinSheet, u"consentStart"_qs);
        const QPoint inSheet = sheet.place.topLeft() + start->mapTo(twinSheet, start->rect().center());
        twinSheet->reject();

        // The click goes to the start button once the sheet shows what the twin's shows.
        QVERIFY(waitFor([&] { return realShowsSheet(sheet); }, "consent-sheet"));
        screenshot(QStringLiteral("2-consent"));
        QVERIFY(m_vendor.received.isEmpty());
        clickScreen(windowOrigin(sheetWindow(sheet)) + inSheet);
        QTRY_COMPARE_WITH_TIMEOUT(m_vendor.received.size(), kReadLimit, kLongWait);
        QTRY_VERIFY_WITH_TIMEOUT(realSheetGone(sheet), kLongWait);
        // The twin takes the analysis the vendor gave every message, so that its sidebar, whose
        // rows follow the analyses, stays where the real one is.
        FlowModel& twinFlow = m_twinState->flowModel();
        for (const WorkItem& item : twinFlow.items())
            twinFlow.apply(FlowAnalysisParser::parse(VendorAnswers::analysisText(), item.body), item.id,
                           item.contentHash);
        auto* twinSidebar = Testing::namedChild<QWidget>(m_twin.get(), u"sidebar"_qs);
        const QRect sidebarPlace = placeIn(m_twin.get(), twinSidebar);
        const QList<QImage> sidebarLooks = twinLooks(m_twin.get(), twinSidebar);
        QVERIFY(waitFor([&] { return realShows(m_window, sidebarPlace, sidebarLooks); }, "analysed-sidebar"));
        screenshot(QStringLiteral("3-analysed"));
        for (const LoopbackHttpServer::Received& request : std::as_const(m_vendor.received))
            QCOMPARE(request.header("x-api-key"), QByteArray("sk-journey"));
    }

    // The settings open as a sheet, the twin's shows where, and Escape closes it.
    void settingsOpenAndCloseFromTheKeyboard()
    {
        QVERIFY(otherWindow().isEmpty());
        m_twinState->setShowsSettings(true);
        QDialog* twinSettings = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((twinSettings = visibleDialog()) != nullptr, kLongWait);
        const SheetLook sheet = sheetLook(twinSettings);
        m_twinState->setShowsSettings(false);
        QTRY_VERIFY_WITH_TIMEOUT(visibleDialog() == nullptr, kLongWait);

        type(QStringLiteral("ctrl+comma"));
        QVERIFY(waitFor([&] { return realShowsSheet(sheet); }, "settings-sheet"));
        screenshot(QStringLiteral("4-settings"));
        type(QStringLiteral("Escape"));
        QTRY_VERIFY_WITH_TIMEOUT(realSheetGone(sheet), kLongWait);
        screenshot(QStringLiteral("5-settings-closed"));
        QVERIFY(m_app.state() == QProcess::Running);
    }

    // The sidebar's "Nettoyage" shows the clean-up screen, titled so, with the accounts it read from
    // Mail: the real window shows what the twin's clean-up screen shows once it has read them. "À
    // traiter" brings the flow back.
    void cleanupScreenOpensFromTheSidebar()
    {
        QVERIFY(waitForTitle(m_twin->windowTitle()));
        screenshot(QStringLiteral("6-flow"));
        clickSidebarRow(QStringLiteral("Nettoyage"), true);
        QCOMPARE(m_twin->windowTitle(), QStringLiteral("Nettoyage"));
        QVERIFY(waitForTitle(m_twin->windowTitle()));

        auto* twinCleanup = Testing::namedChild<QWidget>(m_twin.get(), u"cleanupScreen"_qs);
        QCOMPARE(Testing::namedChild<QStackedWidget>(m_twin->rootView(), u"rootDetail"_qs)->currentWidget(),
                 twinCleanup);
        auto* twinScan = Testing::namedChild<QWidget>(twinCleanup, u"scanButton"_qs);
        auto* twinAccount = Testing::namedChild<QWidget>(twinCleanup, u"accountPicker"_qs);
        QTRY_VERIFY_WITH_TIMEOUT(twinAccount->isVisible() && twinScan->isEnabled(), kLongWait);
        const QRect place = placeIn(m_twin.get(), twinCleanup);
        const QList<QImage> cleanup = twinLooks(m_twin.get(), twinCleanup);
        QVERIFY(waitFor([&] { return realShows(m_window, place, cleanup); }, "cleanup-screen"));
        screenshot(QStringLiteral("7-cleanup"));

        clickSidebarRow(QStringLiteral("À traiter"), true);
        QVERIFY(Testing::namedChild<QStackedWidget>(m_twin->rootView(), u"rootDetail"_qs)->currentWidget() !=
                twinCleanup);
        QVERIFY(waitForTitle(m_twin->windowTitle()));
        QVERIFY(waitFor([&] { return !realShows(m_window, place, cleanup); }, "cleanup-gone"));
        screenshot(QStringLiteral("8-back-to-flow"));
        QVERIFY(m_app.state() == QProcess::Running);
    }

    // Quitting from the keyboard goes through the quit guard and ends the process cleanly.
    void quitsFromTheKeyboard()
    {
        type(QStringLiteral("ctrl+q"));
        QVERIFY(m_app.waitForFinished(kLongWait));
        QCOMPARE(m_app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_app.exitCode(), 0);
    }
};

QTEST_MAIN(JourneyTest)
#include "tst_Journey.moc"
