/*
 * Turns a JSON file inside the store into the fault settings that tests switch on. Reads go
 * through FaultControl::load(), which gives an empty object when faults are disabled or the read
 * throws, so each lookup after it ends at its default. Nothing is cached between loads. Writing
 * does not look at the environment switch, so a file can be prepared while faults are off.
 */
#include "Platform/MailStandIn/FaultControl.h"

#include "Platform/MailStandIn/StoreMetadata.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

namespace Corvelle::MailStandIn {

namespace FaultControl {

bool enabled()
{
    return qEnvironmentVariable("CORVELLE_STANDIN_FAULTS") == QLatin1String("1");
}

QString path(const QString& storeRoot)
{
    return storeRoot + QStringLiteral("/.corvelle/faults.json");
}

QJsonObject load(const QString& storeRoot)
{
    if (!enabled())
        return {};
    try {
        return StoreMetadata::readJsonObject(path(storeRoot));
    } catch (const StoreError& e) {
        // Read on every handler call, where no failure is expected: no fault is on, and the test that
        // set the file up is told why.
        qWarning().noquote() << "Fault control ignored:" << e.message();
        return {};
    }
}

void write(const QString& storeRoot, const QJsonObject& faults)
{
    // The store's own folder may not exist yet. The result is not checked here, as a folder that
    // could not be made shows up as a failed write.
    QDir().mkpath(QFileInfo(path(storeRoot)).path());
    StoreMetadata::writeFileAtomically(path(storeRoot), QJsonDocument(faults).toJson());
}

int moveCheckIntervalMs(const QJsonObject& faults)
{
    // Zero is accepted. A value of 10 gives 10, while -5, the text "10" or a missing key gives
    // 500.
    const QJsonValue v = faults.value(QStringLiteral("moveCheckIntervalMs"));
    return v.isDouble() && v.toInt() >= 0 ? v.toInt() : 500;
}

} // namespace FaultControl

InProcessFaults InProcessFaults::load(const QString& storeRoot)
{
    InProcessFaults f;
    const QJsonObject all = FaultControl::load(storeRoot);
    f.moveCheckIntervalMs = FaultControl::moveCheckIntervalMs(all);
    // A missing section becomes an empty object, whose flags all read as false.
    const QJsonObject o = all.value(QStringLiteral("inProcess")).toObject();
    f.automationRefused = o.value(QStringLiteral("automationRefused")).toBool();
    f.compileFails = o.value(QStringLiteral("compileFails")).toBool();
    f.moveNeverArrives = o.value(QStringLiteral("moveNeverArrives")).toBool();
    const QJsonObject error = o.value(QStringLiteral("error")).toObject();
    // The number alone turns this fault on: without a numeric one, the message and handler are
    // ignored and errorNumber stays empty.
    if (error.value(QStringLiteral("number")).isDouble()) {
        f.errorNumber = error.value(QStringLiteral("number")).toInt();
        f.errorMessage = error.value(QStringLiteral("message")).toString();
        f.errorHandler = error.value(QStringLiteral("handler")).toString();
    }
    return f;
}

} // namespace Corvelle::MailStandIn
