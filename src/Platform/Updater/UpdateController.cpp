// The self-update stand-in: a kept setting and an honest answer.
#include "Platform/Updater/UpdateController.h"

#include <QCoreApplication>

namespace Corvelle {

namespace {

const QString kAutomaticChecks = QStringLiteral("updates.automaticChecks");

QString noUpdateServiceText()
{
    return QCoreApplication::translate(
        "UpdateController",
        "Aucun service de mise à jour n'existe pour cette installation : les nouvelles versions s'installent "
        "avec le système de paquets ou depuis les sources.");
}

} // namespace

UpdateController::UpdateController(Defaults& defaults, QObject* parent)
    : QObject(parent), m_defaults(defaults)
{
}

bool UpdateController::automaticallyChecksForUpdates() const
{
    return m_defaults.boolValue(kAutomaticChecks).value_or(false);
}

void UpdateController::setAutomaticallyChecksForUpdates(bool checks)
{
    m_defaults.setValue(kAutomaticChecks, checks);
}

void UpdateController::checkForUpdates()
{
    Q_EMIT checkFinished(noUpdateServiceText());
}

} // namespace Corvelle
