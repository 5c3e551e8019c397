#pragma once

#include "Core/Persistence/Defaults.h"

#include <QObject>
#include <QString>

namespace Corvelle {

// The self-update service of this platform: there is none. The controller keeps the automatic-check
// setting in the defaults, as an update framework keeps its own, and a check started by the user
// reports that no update service exists. Automatic checks do nothing. It is created started, as an
// update framework's standard controller is: with no service behind it there is nothing to start
// apart from it. Main thread only.
class UpdateController final : public QObject
{
    Q_OBJECT

public:
    // `defaults` must outlive the controller.
    explicit UpdateController(Defaults& defaults, QObject* parent = nullptr);

    // Off until set. Every set is written, also an unchanged value.
    bool automaticallyChecksForUpdates() const;
    void setAutomaticallyChecksForUpdates(bool checks);

    // A check for updates started by the user: emits `checkFinished` with the text to show.
    void checkForUpdates();

Q_SIGNALS:
    void checkFinished(const QString& message);

private:
    Defaults& m_defaults;
};

} // namespace Corvelle
