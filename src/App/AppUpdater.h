#pragma once

#include "Core/Persistence/Defaults.h"
#include "Platform/Updater/UpdateController.h"

#include <QObject>
#include <QStringList>

namespace Corvelle {

// The wrapper around the self-update controller that the application menu ("Rechercher les mises à
// jour…", enabled only when `controller()` exists) and the general settings page use. The controller
// is created and started only outside test runs and without the launch argument "-QuorelDemoServices".
// One instance, owned by the application state; main thread only.
class AppUpdater final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool automaticallyChecks READ automaticallyChecks WRITE setAutomaticallyChecks NOTIFY
                   automaticallyChecksChanged)

public:
    // The process's own arguments and test-run marker decide. `defaults` (where the controller keeps
    // its setting) must outlive the wrapper.
    explicit AppUpdater(Defaults& defaults, QObject* parent = nullptr);
    AppUpdater(Defaults& defaults, const QStringList& arguments, bool runningTests,
               QObject* parent = nullptr);

    // Not under tests, and no argument equal to "-QuorelDemoServices".
    static bool wantsController(const QStringList& arguments, bool runningTests);

    // None under tests or with "-QuorelDemoServices".
    UpdateController* controller() const { return m_controller; }

    // False without a controller. A set notifies only on change, and is written to the controller on
    // every assignment.
    bool automaticallyChecks() const { return m_automaticallyChecks; }
    void setAutomaticallyChecks(bool checks);

    // The user's check ("Rechercher les mises à jour…", "Rechercher maintenant"): the controller's answer
    // is shown in an alert sheet over the main window. Does nothing without a controller.
    void checkForUpdates();

Q_SIGNALS:
    void automaticallyChecksChanged();

private:
    UpdateController* m_controller = nullptr;
    bool m_automaticallyChecks = false;
};

} // namespace Corvelle
