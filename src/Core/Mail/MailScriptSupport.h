#pragma once

#include "Core/Mail/OsascriptRunner.h"

#include <QChar>
#include <QString>
#include <QStringList>

// What the child-process programs share: their resource names, the separators of their output
// formats and the way a service loads and runs one of them.
//
// Program texts live in resources/scripts/ and are sent whole; the stand-in tool recognises each one
// by the SHA-256 of that exact text, so a program text is never built or edited at run time.
//
// Every program except the trash batch calls `require_mail()` first: when Mail is not running it stops
// with "Mail n'est pas ouvert." number -600 (mapped to MailError::mailNotRunning) before touching Mail.
namespace Corvelle::MailScripts {

// Resource names (":/scripts/<name>").
inline constexpr QLatin1StringView readIndexProgram{"ReadIndex.applescript"};
inline constexpr QLatin1StringView readRunsProgram{"ReadRuns.applescript"};
inline constexpr QLatin1StringView readPairsProgram{"ReadPairs.applescript"};
inline constexpr QLatin1StringView fastListingProgram{"ListFolders.applescript"};
inline constexpr QLatin1StringView slowListingProgram{"ListFoldersSlow.applescript"};
inline constexpr QLatin1StringView scanProgram{"FolderScan.applescript"};
inline constexpr QLatin1StringView trashProgram{"TrashBatch.applescript"};

// Separators of the output formats. Programs replace them by a space inside free text (names,
// sources), so they only ever separate.
inline constexpr QChar unitSeparator{0x1F};   // US: between the items of a list
inline constexpr QChar recordSeparator{0x1E}; // RS: between records
inline constexpr QChar groupSeparator{0x1D};  // GS: between the fields of a listing record
inline constexpr QChar fileSeparator{0x1C};   // FS: inside a container sample

// The exact text of a program resource; empty when there is none of that name.
QString programText(const QString& resourceName);

// Loads the program and runs it. A missing resource is MailError::script(-1, ...).
QCoro::Task<QString> runProgram(OsascriptRunner runner, QString resourceName, QStringList arguments,
                                OsascriptRunner::Progress progress, std::stop_token stop);

// Removes line breaks (U+000A...U+000D, U+0085, U+2028, U+2029) at both ends, nothing else.
QString trimLineBreaks(const QString& text);

// Sorts names in the Finder's order: the default locale's collation (English for the C locale, which
// collates code unit by code unit and ignores numeric mode), numeric, case-insensitive; stable.
void sortLikeFinder(QStringList& names);

} // namespace Corvelle::MailScripts
