#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

namespace Corvelle {

// The application delegate: its one job is to refuse to quit while messages are being moved to
// Mail's trash. Every quit request reaches `applicationShouldTerminate()`: the menu and tray items
// (`requestQuit()`), a quit the platform asks for (QEvent::Quit posted to the application, also when
// the last window closes), the end of the session and SIGTERM/SIGINT (QuitSignals). Main thread only.
//
// One instance per process, created before the first window and kept for the life of the process.
class AppDelegate final : public QObject
{
    Q_OBJECT

public:
    enum class TerminateReply
    {
        terminateNow,
        terminateCancel
    };

    using Blocker = std::function<bool()>;
    // Shows a modal-looking alert without blocking: message, informative text.
    using AlertPresenter = std::function<void(const QString&, const QString&)>;

    // Watches the application object for quit events when one exists.
    explicit AppDelegate(QObject* parent = nullptr);
    ~AppDelegate() override;

    // Returns true while quitting must be refused; installed by the root view once the main window's
    // content is shown. Installing again replaces the previous one; an empty function removes it.
    static void setTerminationBlocker(Blocker blocker);
    static const Blocker& terminationBlocker();

    // Asks the blocker. When it refuses, shows the alert "Une mise à la corbeille est en cours" and
    // answers cancel; otherwise terminate now. Nothing else is done here: no quit, nothing saved. The
    // alert stays until the user dismisses it, also when the trash run ends meanwhile; a refusal while
    // it is open shows no second one.
    TerminateReply applicationShouldTerminate();

    // Every quit path of the application: asks `applicationShouldTerminate()` and, when allowed, ends the
    // event loop at once (the terminate action). Returns whether the application is quitting.
    bool requestQuit();
    // Ends the event loop without asking the guard: for a caller that has just asked it.
    void terminateNow();

    // True once a quit was allowed: a window's close handler lets itself close without asking again.
    bool isTerminating() const { return m_terminating; }

    // Seams for tests: the alert and what "terminate now" does (default: QCoreApplication::exit(0)).
    void setAlertPresenter(AlertPresenter presenter);
    void setTerminateAction(std::function<void()> terminate);

    // The alert texts, in the interface language.
    static QString alertMessage();
    static QString alertInformativeText();

Q_SIGNALS:
    // A quit was refused and the alert shown.
    void terminationRefused();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AlertPresenter m_presenter;
    std::function<void()> m_terminate;
    bool m_terminating = false;
    // The alert sheet the default presenter shows, while it is open.
    QPointer<QObject> m_alert;
};

} // namespace Corvelle
