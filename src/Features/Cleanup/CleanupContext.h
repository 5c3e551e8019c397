#pragma once

#include <QObject>
#include <QPointer>

namespace Corvelle {

class MailCleanupService;

// What the clean-up model's operations reach of the application state: the clean-up service. The
// application state owns it and hands this record to each operation it starts (the account list, a
// scan, a trash run); the model keeps no reference to the state between operations.
//
// Lifetime: `cleanup` is valid while `owner` (the application state) exists. An operation only calls
// the service when it starts; a running call keeps what it needs of the service itself.
struct CleanupContext
{
    QPointer<QObject> owner;
    MailCleanupService* cleanup = nullptr;

    bool isAlive() const { return !owner.isNull() && cleanup != nullptr; }
};

} // namespace Corvelle
