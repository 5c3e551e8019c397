#pragma once

#include "Platform/OsascriptStandIn/StandInProgram.h"

// What the programs ask of "Mail", over the store: the folder a program addresses, message sources
// and folder paths as Mail's scripting gives them.
namespace Corvelle::OsascriptStandIn::StandInMail {

// `mailbox boxPath` (local folders, empty account name) or `mailbox boxPath of account acctName`.
// Throws ScriptFailure -1728 when the account or the folder does not exist.
struct Box
{
    QString account;
    QString folder;
};
Box targetBox(ProgramContext& context, const QString& account, const QString& path);

// The folder's messages in position order (none for a container-only node).
QList<MailStandIn::MessageRecord> messages(ProgramContext& context, const Box& box);

// `source of message`: the raw message as text (UTF-8, or Latin-1 when the bytes are not UTF-8);
// nullopt when it cannot be read.
std::optional<QString> source(ProgramContext& context, const Box& box,
                              const MailStandIn::MessageRecord& message);

// The record's source cut to `cap` characters: (text, cut flag).
std::pair<QString, bool> capped(const QString& source, qint64 cap);

// `box_path(mb)`: the folder's name with at most 12 containers before it, separators cleaned.
QString boxPath(const QString& folderPath);

} // namespace Corvelle::OsascriptStandIn::StandInMail
