// The quit guard: every request to quit asks the blocker first.
#include "App/AppDelegate.h"

#include "Features/Shared/AlertSheet.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>

namespace Corvelle {

namespace {

AppDelegate::Blocker& blockerSlot()
{
    static AppDelegate::Blocker blocker;
    return blocker;
}

// The alert sheet over the main window, opened without a nested event loop; with no main window
// shown, a window of its own. It deletes itself when dismissed.
DS::AlertSheet* showAlert(const QString& message, const QString& informative)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    auto* sheet = new DS::AlertSheet(message, informative);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    DS::AlertSheet::present(sheet, DS::AlertSheet::applicationWindow());
    return sheet;
}

} // namespace

AppDelegate::AppDelegate(QObject* parent) : QObject(parent), m_terminate([] { QCoreApplication::exit(0); })
{
    // The alert is the user's to dismiss: nothing here closes it, not even the end of the trash run.
    m_presenter = [this](const QString& message, const QString& informative) {
        m_alert = showAlert(message, informative);
    };
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

AppDelegate::~AppDelegate() = default;

void AppDelegate::setTerminationBlocker(Blocker blocker)
{
    blockerSlot() = std::move(blocker);
}

const AppDelegate::Blocker& AppDelegate::terminationBlocker()
{
    return blockerSlot();
}

QString AppDelegate::alertMessage()
{
    return QCoreApplication::translate("AppDelegate", "Une mise à la corbeille est en cours");
}

QString AppDelegate::alertInformativeText()
{
    return QCoreApplication::translate("AppDelegate",
                                       "Arrêtez le nettoyage après le lot en cours, puis quittez.");
}

AppDelegate::TerminateReply AppDelegate::applicationShouldTerminate()
{
    const Blocker& blocker = blockerSlot();
    if (!blocker || !blocker())
        return TerminateReply::terminateNow;
    if (!m_alert && m_presenter)
        m_presenter(alertMessage(), alertInformativeText());
    Q_EMIT terminationRefused();
    return TerminateReply::terminateCancel;
}

bool AppDelegate::requestQuit()
{
    if (m_terminating)
        return true;
    // A refused quit stays refused: the application quits only when the user asks again.
    if (applicationShouldTerminate() == TerminateReply::terminateCancel)
        return false;
    terminateNow();
    return true;
}

void AppDelegate::terminateNow()
{
    if (m_terminating)
        return;
    m_terminating = true;
    if (m_terminate)
        m_terminate();
}

void AppDelegate::setAlertPresenter(AlertPresenter presenter)
{
    m_presenter = std::move(presenter);
}

void AppDelegate::setTerminateAction(std::function<void()> terminate)
{
    m_terminate = std::move(terminate);
}

bool AppDelegate::eventFilter(QObject* watched, QEvent* event)
{
    // QCoreApplication::quit() and the automatic quit after the last window closed post this event to
    // the application: it goes through the guard like any other request, and is consumed either way.
    if (event->type() == QEvent::Quit && watched == QCoreApplication::instance()) {
        requestQuit();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace Corvelle
