#pragma once

#include "Platform/MailStandIn/MailStore.h"
#include "Platform/OsascriptStandIn/StandInProgram.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <functional>

// The folder scan and the trash batch of the clean-up screen, answered over the stand-in mail store
// the way Mail answers the two programs (resources/scripts/FolderScan.applescript and
// TrashBatch.applescript).
//
// Fault control: the section "cleanup" of the stand-in's control file (see FaultControl.h):
//
//   "cleanup": {
//     "scanChange": "add" | "remove",   // between the scan's two id requests a message arrives in the
//                                       // folder, or its last message goes to the trash: the scan then
//                                       // fails with a genuine 9010
//     "trashError": { "id": 123, "number": -1712, "message": "..." }
//                                       // deleting that id fails with that error (-1728: the message
//                                       // vanished between the lookup and the delete)
//   }
namespace Corvelle::OsascriptStandIn::CleanupPrograms {

using Progress = std::function<void(int percent)>;

// argv: account name (empty for the local folders), folder path. Returns the program's result text.
// Throws ScriptFailure.
QString scan(const MailStandIn::MailStore& store, const QStringList& argv, const QJsonObject& faults,
             const Progress& progress);

// argv: account name, folder path, then one id per argument. Returns the number of messages deleted.
// Throws ScriptFailure.
int trash(MailStandIn::MailStore& store, const QStringList& argv, const QJsonObject& faults);

} // namespace Corvelle::OsascriptStandIn::CleanupPrograms
