/*
 * Looks up one program's entry in the fault-control JSON and converts it to a ProgramFault, absent
 * fields taking their defaults.
 */
#include "Platform/OsascriptStandIn/StandInFaults.h"

#include "Platform/MailStandIn/FaultControl.h"

#include <QJsonObject>

namespace Corvelle::OsascriptStandIn {

std::optional<ProgramFault> loadFault(const QString& storeRoot, const QString& resourceName)
{
    const QJsonObject all =
        MailStandIn::FaultControl::load(storeRoot).value(QStringLiteral("osascript")).toObject();
    QJsonValue entry = all.value(resourceName);
    // The fallback replaces the whole entry, nothing is merged: a program's own {"error": -600}
    // drops a delayMs set under "*".
    if (!entry.isObject())
        entry = all.value(QStringLiteral("*"));
    if (!entry.isObject())
        return std::nullopt;
    const QJsonObject o = entry.toObject();
    ProgramFault fault;
    fault.delayMs = o.value(QStringLiteral("delayMs")).toInt();
    fault.hang = o.value(QStringLiteral("hang")).toBool();
    fault.signal = o.value(QStringLiteral("signal")).toInt();
    // Only a JSON number counts, so an explicit 0 stays distinct from no error.
    if (o.value(QStringLiteral("error")).isDouble())
        fault.error = o.value(QStringLiteral("error")).toInt();
    fault.message = o.value(QStringLiteral("message")).toString(QStringLiteral("Erreur simulée."));
    // An empty string still sets output.
    if (o.value(QStringLiteral("output")).isString())
        fault.output = o.value(QStringLiteral("output")).toString();
    return fault;
}

} // namespace Corvelle::OsascriptStandIn
