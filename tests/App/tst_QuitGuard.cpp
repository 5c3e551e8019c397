/*
 * Checks that quit requests are put to one termination blocker before anything ends. A request
 * made directly, as a posted quit event, by SIGTERM, by a relaunch or from the tray menu reaches
 * an AppDelegate, which asks the blocker and then either runs its terminate action or refuses with
 * an alert. Most tests swap the alert and the terminate action for recorders, so an accepted quit
 * leaves the test process running; one drives the real alert sheet. The blocker is static, shared
 * by all delegates, so it is installed per test and removed after it.
 */
#include "App/AppDelegate.h"
#include "App/AppRelauncher.h"
#include "App/QuitSignals.h"
#include "App/SingleInstance.h"
#include "App/TrayController.h"
#include "Features/Shared/AlertSheet.h"
#include "Features/Shared/DSButton.h"
#include "Features/Shared/SheetHost.h"
#include "Features/Shared/TokenLabel.h"
#include "support/HangBound.h"
#include "support/NamedChild.h"

#include <QAction>
#include <QApplication>
#include <QLocalSocket>
#include <QMainWindow>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>

using namespace Corvelle;

// A delegate whose alert and "terminate now" are recorded instead of shown and done.
struct RecordingDelegate
{
    AppDelegate delegate;
    QStringList alerts;
    int terminations = 0;

    // Both callbacks capture `this`, so the struct has to stay where it was built for as long as
    // the delegate can call them.
    RecordingDelegate()
    {
        // Message and informative text are joined into one entry, "message | informative", so a
        // single comparison checks both and the list size counts alerts.
        delegate.setAlertPresenter([this](const QString& message, const QString& informative) {
            alerts.append(message % QStringLiteral(" | ") % informative);
        });
        delegate.setTerminateAction([this] { ++terminations; });
    }
};

// This process as the running instance, in a private folder.
struct RunningInstance
{
    // Declaration order matters: the folder must exist before the paths are derived from it, and
    // the instance is built from those paths. Destruction runs in reverse, so the instance goes
    // before its folder is removed.
    QTemporaryDir runtime;
    SingleInstance::Location location{runtime.filePath(QStringLiteral("s")),
                                      runtime.filePath(QStringLiteral("l"))};
    SingleInstance instance{location};

    // Listening is attempted only once the claim has made this instance the primary one; false
    // means either step failed.
    bool start() { return instance.claim({}) == SingleInstance::Claim::primary && instance.listen(); }
};

class TestQuitGuard : public QObject
{
    Q_OBJECT

    bool m_trashRunning = false;

    // The blocker reads m_trashRunning each time it is asked, so a test starts or ends the "run"
    // by flipping the flag, without installing anything again.
    void installTrashGuard()
    {
        AppDelegate::setTerminationBlocker([this] { return m_trashRunning; });
    }

private Q_SLOTS:
    // Qt Test calls this after each test function and data row, even when a failed check returned
    // early. Without it the static blocker would carry over into the next test.
    void cleanup()
    {
        AppDelegate::setTerminationBlocker({});
        m_trashRunning = false;
    }

    void quit_withoutBlocker_quitsAtOnce()
    {
        RecordingDelegate app;
        QVERIFY(app.delegate.applicationShouldTerminate() == AppDelegate::TerminateReply::terminateNow);
        QVERIFY(app.delegate.requestQuit());
        // Two calls were made but the count is 1: asking for the reply does not terminate, only
        // the request does.
        QCOMPARE(app.terminations, 1);
        QVERIFY(app.alerts.isEmpty());
        QVERIFY(app.delegate.isTerminating());
    }

    void quit_duringTrashRun_showsTheAlertAndStays()
    {
        RecordingDelegate app;
        installTrashGuard();
        m_trashRunning = true;
        // The spy has to be in place before the first call, since it counts only what is emitted
        // after it is built. One question and one request give the expected 2.
        QSignalSpy refused(&app.delegate, &AppDelegate::terminationRefused);
        QVERIFY(app.delegate.applicationShouldTerminate() == AppDelegate::TerminateReply::terminateCancel);
        QVERIFY(!app.delegate.requestQuit());
        QCOMPARE(app.terminations, 0);
        QCOMPARE(refused.count(), 2);
        QCOMPARE(app.alerts.first(),
                 QStringLiteral("Une mise à la corbeille est en cours | Arrêtez le nettoyage "
                                "après le lot en cours, puis quittez."));
        // A refusal must not leave the delegate marked as terminating; it has to stay able to
        // accept a later request.
        QVERIFY(!app.delegate.isTerminating());

        // The run ends: the next request quits.
        m_trashRunning = false;
        QVERIFY(app.delegate.requestQuit());
        QCOMPARE(app.terminations, 1);
    }

    // A quit refused during a run stays refused, and its alert stays until the user dismisses it: the
    // run's end changes neither. The alert is a sheet over the main window; with no main window to show
    // it (none, or minimised), a window of its own. Its one button answers a click, Return and Enter.
    void quit_refusedDuringARun_alertStaysUntilDismissed_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("dismissBy");
        // Three window states times three ways to dismiss give nine rows, named for example
        // "window none, alert dismissed by Enter".
        for (const char* window : {"shown", "none", "minimised"}) {
            for (const char* by : {"click", "Return", "Enter"})
                QTest::addRow("window %s, alert dismissed by %s", window, by)
                    << QString::fromLatin1(window) << QString::fromLatin1(by);
        }
    }
    void quit_refusedDuringARun_alertStaysUntilDismissed()
    {
        QFETCH(QString, window);
        QFETCH(QString, dismissBy);
        QMainWindow mainWindow;
        mainWindow.resize(900, 600);
        // "none" takes neither branch: the main window exists but is never shown. Exposure is
        // awaited only for the shown case, as a minimised window may never be exposed.
        if (window == QLatin1String("shown")) {
            mainWindow.show();
            QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
        } else if (window == QLatin1String("minimised")) {
            mainWindow.showMinimized();
        }
        AppDelegate delegate; // with its own alert
        int terminations = 0;
        delegate.setTerminateAction([&terminations] { ++terminations; });
        installTrashGuard();
        m_trashRunning = true;
        // Searches all widgets of the application because the alert may sit inside the main window
        // or be a window of its own. The visibility test leaves out a sheet that is closed but not
        // yet deleted.
        const auto alerts = [] {
            QList<DS::AlertSheet*> shown;
            for (QWidget* widget : QApplication::allWidgets())
                if (auto* sheet = qobject_cast<DS::AlertSheet*>(widget); sheet && sheet->isVisible())
                    shown.append(sheet);
            return shown;
        };
        // value(0) gives a null pointer when the list is empty, so the result also serves as "is
        // an alert open".
        const auto alert = [&alerts] { return alerts().value(0); };
        // The request returns its refusal while the alert is still open, so the caller is not held
        // until the user dismisses it.
        QVERIFY(!delegate.requestQuit());
        QTRY_VERIFY(alert());
        QCOMPARE(Testing::namedChild<DS::TokenLabel>(alert(), u"alertMessage"_qs)->text(),
                 AppDelegate::alertMessage());
        QCOMPARE(Testing::namedChild<DS::TokenLabel>(alert(), u"alertInformativeText"_qs)->text(),
                 AppDelegate::alertInformativeText());
        QCOMPARE(Testing::namedChild<DS::DSButton>(alert(), u"okButton"_qs)->text(), QStringLiteral("OK"));
        if (window == QLatin1String("shown")) {
            // Exactly one host directly under the main window, and it is the alert's own:
            // comparing whole lists rules out a second, stray host.
            QCOMPARE(mainWindow.findChildren<DS::SheetHost*>(Qt::FindDirectChildrenOnly),
                     QList<DS::SheetHost*>{DS::SheetHost::of(alert())});
        } else {
            QVERIFY(!DS::SheetHost::of(alert()));
            QVERIFY(alert()->isWindow());
            QCOMPARE(alert()->windowModality(), Qt::ApplicationModal);
        }
        // Another request while the alert is open shows no second one.
        QVERIFY(!delegate.requestQuit());
        QCOMPARE(alerts().size(), 1);

        // The run ends: the alert stays, and nothing quits.
        m_trashRunning = false;
        // processEvents() alone may leave deferred deletions pending, so they are flushed
        // explicitly. An alert wrongly scheduled to go when the run ended would then be gone
        // before the check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        QVERIFY(alert());
        QCOMPARE(terminations, 0);

        if (dismissBy == QLatin1String("click"))
            QTest::mouseClick(Testing::namedChild<DS::DSButton>(alert(), u"okButton"_qs), Qt::LeftButton);
        else
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : alert(),
                            dismissBy == QLatin1String("Return") ? Qt::Key_Return : Qt::Key_Enter,
                            dismissBy == QLatin1String("Return") ? Qt::NoModifier : Qt::KeypadModifier);
        QTRY_VERIFY(!alert());
        QTRY_VERIFY(mainWindow.findChildren<DS::SheetHost*>(Qt::FindDirectChildrenOnly).isEmpty());
        // Dismissing the alert does not replay the refused quit; only the new request below raises
        // the count to 1.
        QCOMPARE(terminations, 0);
        // Asked again once the run has ended, it quits.
        QVERIFY(delegate.requestQuit());
        QCOMPARE(terminations, 1);
    }

    void blocker_installedAgain_replacesThePreviousOne()
    {
        RecordingDelegate app;
        AppDelegate::setTerminationBlocker([] { return true; });
        // Were the two blockers combined, the first one's true would still refuse the quit below.
        AppDelegate::setTerminationBlocker([] { return false; });
        QVERIFY(app.delegate.requestQuit());
    }

    // QCoreApplication::quit() in the running event loop and the automatic quit after the last window
    // closed post QEvent::Quit to the application.
    void applicationQuitEvent_goesThroughTheGuard()
    {
        RecordingDelegate app;
        installTrashGuard();
        m_trashRunning = true;
        // postEvent takes ownership of the event, which must therefore be on the heap. Delivery
        // waits for the event loop, which the QTRY check runs.
        QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::Quit));
        QTRY_COMPARE(app.alerts.size(), 1);
        QCOMPARE(app.terminations, 0);
        // Lowered only after the first alert has been seen: the guard reads the flag on delivery,
        // so clearing it earlier would let the first event quit.
        m_trashRunning = false;
        QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::Quit));
        QTRY_COMPARE(app.terminations, 1);
    }

    void sigterm_asksTheGuard()
    {
        RecordingDelegate app;
        // Must exist before the first raise: the default action of SIGTERM would end the test
        // process.
        QuitSignals signals_(app.delegate);
        installTrashGuard();
        m_trashRunning = true;
        ::raise(SIGTERM);
        QTRY_COMPARE(app.alerts.size(), 1);
        QCOMPARE(app.terminations, 0);
        m_trashRunning = false;
        ::raise(SIGTERM);
        QTRY_COMPARE(app.terminations, 1);
    }

    void relaunch_refusedByTheGuard_startsNothing()
    {
        RecordingDelegate app;
        RunningInstance running;
        QVERIFY(running.start());
        SingleInstance& instance = running.instance;
        installTrashGuard();
        m_trashRunning = true;
        int starts = 0;
        const auto outcome = AppRelauncher::relaunch(app.delegate, &instance, QStringLiteral("/bin/true"), {},
                                                     [&starts](const QString&, const QStringList&) {
                                                         // The starter would report success, so a count of 0
                                                         // shows that the guard stopped the relaunch before
                                                         // it, not that a start failed.
                                                         ++starts;
                                                         return true;
                                                     });
        QVERIFY(outcome == AppRelauncher::Outcome::refused);
        QCOMPARE(starts, 0);
        QCOMPARE(app.alerts.size(), 1);
        QCOMPARE(app.terminations, 0);
        // The refusal comes before any handover, so this process still holds the instance.
        QVERIFY(instance.isPrimary());
    }

    void relaunch_handsTheInstanceOverThenQuits()
    {
        RecordingDelegate app;
        RunningInstance running;
        QVERIFY(running.start());
        SingleInstance& instance = running.instance;
        const SingleInstance::Location& location = running.location;
        QString started;
        QStringList startedWith;
        bool newInstanceClaimed = false;
        const auto outcome = AppRelauncher::relaunch(
            app.delegate, &instance, QStringLiteral("/opt/corvelle"), {QStringLiteral("-QuorelDemoServices")},
            [&](const QString& program, const QStringList& arguments) {
                started = program;
                startedWith = arguments;
                // The new instance starts while this one is still running: it must be able to take over.
                SingleInstance next(location);
                // A wait of 0 ms leaves no time for the claim to be released later: it must
                // already be free when the starter is called.
                newInstanceClaimed =
                    next.claim({}, std::chrono::milliseconds(0)) == SingleInstance::Claim::primary;
                // True reports a successful start, upon which the relaunch goes on to terminate
                // this process, counted once below.
                return true;
            });
        QVERIFY(outcome == AppRelauncher::Outcome::relaunched);
        QCOMPARE(started, QStringLiteral("/opt/corvelle"));
        QCOMPARE(startedWith, QStringList{QStringLiteral("-QuorelDemoServices")});
        QVERIFY(newInstanceClaimed);
        QCOMPARE(app.terminations, 1);
    }

    void relaunch_whoseNewInstanceFails_keepsRunningAndSaysSo()
    {
        RecordingDelegate app;
        RunningInstance running;
        QVERIFY(running.start());
        SingleInstance& instance = running.instance;
        const SingleInstance::Location& location = running.location;
        const auto outcome =
            AppRelauncher::relaunch(app.delegate, &instance, QStringLiteral("/nonexistent"), {},
                                    [](const QString&, const QStringList&) { return false; });
        QVERIFY(outcome == AppRelauncher::Outcome::failed);
        QCOMPARE(app.terminations, 0);
        QVERIFY(!app.delegate.isTerminating());
        QVERIFY(!AppRelauncher::failureText().isEmpty());
        // Still the running instance, and still answering later instances.
        QVERIFY(instance.isPrimary());
        // Being primary covers only the claim; a real connection shows that the socket is
        // listening too.
        QLocalSocket client;
        client.connectToServer(location.socketPath);
        QVERIFY(client.waitForConnected(Testing::hangBoundMs));
    }

    void relaunch_ofTheRealProgram_reportsAStartFailure()
    {
        RecordingDelegate app;
        // No instance is passed, so there is none to hand over. The starter is the real QProcess
        // call, which returns false because the program does not exist.
        const auto outcome =
            AppRelauncher::relaunch(app.delegate, nullptr, QStringLiteral("/nonexistent/corvelle"), {},
                                    [](const QString& program, const QStringList& arguments) {
                                        return QProcess::startDetached(program, arguments);
                                    });
        QVERIFY(outcome == AppRelauncher::Outcome::failed);
        QCOMPARE(app.terminations, 0);
    }

    void tray_withoutTray_hasNoIconAndClosingTheWindowQuits()
    {
        RecordingDelegate app;
        TrayController tray(app.delegate, false);
        QVERIFY(!tray.findChild<QSystemTrayIcon*>());
        QVERIFY(!tray.keepsRunningWithoutWindow());
    }

    void tray_menu_opensTheWindowAndQuitsThroughTheGuard()
    {
        RecordingDelegate app;
        TrayController tray(app.delegate, true);
        const auto* icon = tray.findChild<QSystemTrayIcon*>();
        QVERIFY(icon);
        QVERIFY(tray.keepsRunningWithoutWindow());
        QVERIFY(icon->contextMenu());
        const QList<QAction*> actions = icon->contextMenu()->actions();
        // The separator counts as an action, so "Quitter" is at index 2.
        QCOMPARE(actions.size(), 3);
        QCOMPARE(actions.at(0)->text(), QStringLiteral("Ouvrir Brivane"));
        QVERIFY(actions.at(1)->isSeparator());
        QCOMPARE(actions.at(2)->text(), QStringLiteral("Quitter"));
        QCOMPARE(actions.at(2)->shortcut(), QKeySequence(QKeySequence::Quit));

        QSignalSpy open(&tray, &TrayController::openMainWindowRequested);
        actions.at(0)->trigger();
        QCOMPARE(open.count(), 1);

        installTrashGuard();
        m_trashRunning = true;
        // trigger() calls its receivers directly, so the results are compared at once, without the
        // waiting that posted events and signals need.
        actions.at(2)->trigger();
        QCOMPARE(app.alerts.size(), 1);
        QCOMPARE(app.terminations, 0);
        m_trashRunning = false;
        actions.at(2)->trigger();
        QCOMPARE(app.terminations, 1);
    }
};

// Builds a QApplication, which the widgets need, and runs the slots. The .moc include follows
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestQuitGuard)
#include "tst_QuitGuard.moc"
