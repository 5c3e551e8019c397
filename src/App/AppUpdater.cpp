// The self-update wrapper over the platform's update controller.
#include "App/AppUpdater.h"

#include "Core/Persistence/PreferencesStore.h"
#include "Features/Shared/AlertSheet.h"

#include <QApplication>

namespace Corvelle {

namespace {

// The answer as an alert sheet over the main window; with no main window shown, a window of its own
// titled "Brivane".
void showAnswer(const QString& message)
{
    // Widgets need a QApplication; under a plain QCoreApplication, or with no application object,
    // the answer is dropped.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    auto* sheet = new DS::AlertSheet(message);
    sheet->setWindowTitle(QStringLiteral("Brivane"));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    DS::AlertSheet::present(sheet, DS::AlertSheet::applicationWindow());
}

} // namespace

// The application object must already exist, since QCoreApplication::arguments() is empty without
// one and the launch argument would go unnoticed.
AppUpdater::AppUpdater(Defaults& defaults, QObject* parent)
    : AppUpdater(defaults, QCoreApplication::arguments(), PreferencesStore::isRunningTests(), parent)
{
}

AppUpdater::AppUpdater(Defaults& defaults, const QStringList& arguments, bool runningTests, QObject* parent)
    : QObject(parent)
{
    // Returning here leaves the controller null and the setting false, the state the null checks
    // below rely on.
    if (!wantsController(arguments, runningTests))
        return;
    m_controller = new UpdateController(defaults, this);
    // Assigned directly, without the change signal: nothing can be connected to an object still
    // under construction.
    m_automaticallyChecks = m_controller->automaticallyChecksForUpdates();
    connect(m_controller, &UpdateController::checkFinished, this, showAnswer);
}

bool AppUpdater::wantsController(const QStringList& arguments, bool runningTests)
{
    // The whole argument must match, case included: "-QuorelDemoServices=1" would still get a
    // controller.
    return !runningTests && !arguments.contains(QStringLiteral("-QuorelDemoServices"));
}

void AppUpdater::setAutomaticallyChecks(bool checks)
{
    // Compared before the member is overwritten; listeners then run before the controller receives
    // the value.
    const bool changed = checks != m_automaticallyChecks;
    m_automaticallyChecks = checks;
    if (changed)
        Q_EMIT automaticallyChecksChanged();
    if (m_controller)
        m_controller->setAutomaticallyChecksForUpdates(checks);
}

void AppUpdater::checkForUpdates()
{
    if (m_controller)
        m_controller->checkForUpdates();
}

} // namespace Corvelle
