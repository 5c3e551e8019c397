#pragma once

#include <QString>
#include <optional>

// Misbehaviour of corvelle-osascript for tests, read only when CORVELLE_STANDIN_FAULTS=1 from the
// store's fault-control file (MailStandIn::FaultControl, <store>/.corvelle/faults.json), key "osascript":
//
//   {"osascript": {"<resource name>" or "*": {
//       "delayMs": 200,          wait before running the program
//       "hang": true,            wait until terminated
//       "signal": 11,            die of this signal (crash)
//       "error": -600,           fail with this number ...
//       "message": "text",       ... and this text (default "Erreur simulée.")
//       "output": "text"         print this instead of the program's result (malformed output)
//   }}}
//
// An entry for the program's own resource name wins over "*". Mail not running is "error": -600,
// automation refused "error": -1743.
namespace Corvelle::OsascriptStandIn {

struct ProgramFault
{
    int delayMs = 0;
    bool hang = false;
    int signal = 0;
    std::optional<int> error;
    QString message;
    std::optional<QString> output;
};

// The fault for this program, when faults are enabled and one is set.
std::optional<ProgramFault> loadFault(const QString& storeRoot, const QString& resourceName);

} // namespace Corvelle::OsascriptStandIn
