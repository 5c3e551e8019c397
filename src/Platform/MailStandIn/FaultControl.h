#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

// Fault control of the Mail stand-in, for tests only. The control file is <store>/.corvelle/faults.json
// and is honoured only when the environment variable CORVELLE_STANDIN_FAULTS is "1"; otherwise every
// fault is off and the move check polls every 500 ms. The file is read again on every handler call,
// so a test can change it between two calls.
//
//   {
//     "moveCheckIntervalMs": 10,            // the move check's polling interval (default 500)
//     "inProcess": {
//       "automationRefused": true,          // every handler fails with -1743
//       "compileFails": true,               // compiling the library fails with -2741
//       "moveNeverArrives": true,           // move_message accepts the order, the message never shows up
//       "error": { "number": 9005, "message": "...", "handler": "move_message" }
//                                           // that handler (any handler when "handler" is absent) fails
//     }
//   }
//
// Other stand-in programs keep their own sections in the same file.
namespace Corvelle::MailStandIn {

namespace FaultControl {
bool enabled();
QString path(const QString& storeRoot);
// The whole control file; empty when faults are disabled, the file is missing or unreadable, and, with
// a warning, when its path holds anything but a regular file (read as the store's own files are).
QJsonObject load(const QString& storeRoot);
// Writes the control file (tests and tools); throws StoreError when it cannot, as the store's own files.
void write(const QString& storeRoot, const QJsonObject& faults);
// The move check's polling interval in milliseconds.
int moveCheckIntervalMs(const QJsonObject& faults);
} // namespace FaultControl

struct InProcessFaults
{
    bool automationRefused = false;
    bool compileFails = false;
    bool moveNeverArrives = false;
    std::optional<int> errorNumber;
    QString errorMessage;
    QString errorHandler; // empty: every handler
    int moveCheckIntervalMs = 500;

    static InProcessFaults load(const QString& storeRoot);
};

} // namespace Corvelle::MailStandIn
