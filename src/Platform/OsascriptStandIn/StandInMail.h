#pragma once

#include "Platform/OsascriptStandIn/StandInProgram.h"

// What the programs ask of "Mail", over the store: the folder a program addresses, message sources
// and folder paths as Mail's scripting gives them.
namespace Corvelle::OsascriptStandIn::StandInMail {

// `mailbox boxPath` (local folders, empty account name) or `mailbox boxPath of account acctName`.
// One request. Throws ScriptFailure -1728 when the account or the folder does not exist.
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

// The record's source cut to `cap` characters (grapheme clusters, so never inside a surrogate pair):
// (text, cut flag).
std::pair<QString, bool> capped(const QString& source, qint64 cap);

// `box_path(mb)`: the folder's name with at most 12 containers before it, separators cleaned. Counts
// its requests: the folder's name, then per step the container, its class and its name, and a last
// container and class that end the climb below the twelfth step.
QString boxPath(ProgramContext& context, const QString& folderPath);
// The `box_path` of every folder of the account that holds messages (container-only nodes left out),
// after the one bulk request for the folders themselves.
QStringList boxPaths(ProgramContext& context, const QString& account);

// A reading program's "a:b" argument as two integers: -1700 when an item is not an integer, -1728
// when there is no second item.
std::pair<qint64, qint64> integerPair(const QString& argument);
// A reading program's record of one message: its id, whether its source was cut to `cap`, and that
// source with separators scrubbed, joined by the unit separator.
QString sourceRecord(ProgramContext& context, const Box& box, const MailStandIn::MessageRecord& message,
                     qint64 cap);

} // namespace Corvelle::OsascriptStandIn::StandInMail
