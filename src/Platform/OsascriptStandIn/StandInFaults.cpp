#include "Platform/OsascriptStandIn/StandInFaults.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace Corvelle::OsascriptStandIn {

std::optional<ProgramFault> loadFault(const QString& metadataDir, const QString& resourceName)
{
    if (qEnvironmentVariable("CORVELLE_STANDIN_FAULTS") != u"1")
        return std::nullopt;
    QFile file(metadataDir + QStringLiteral("/faults.json"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonObject all = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("osascript")).toObject();
    QJsonValue entry = all.value(resourceName);
    if (!entry.isObject())
        entry = all.value(QStringLiteral("*"));
    if (!entry.isObject())
        return std::nullopt;
    const QJsonObject o = entry.toObject();
    ProgramFault fault;
    fault.delayMs = o.value(QStringLiteral("delayMs")).toInt();
    fault.hang = o.value(QStringLiteral("hang")).toBool();
    fault.signal = o.value(QStringLiteral("signal")).toInt();
    if (o.value(QStringLiteral("error")).isDouble())
        fault.error = o.value(QStringLiteral("error")).toInt();
    fault.message = o.value(QStringLiteral("message")).toString(QStringLiteral("Erreur simulée."));
    if (o.value(QStringLiteral("output")).isString())
        fault.output = o.value(QStringLiteral("output")).toString();
    return fault;
}

} // namespace Corvelle::OsascriptStandIn
