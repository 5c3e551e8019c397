#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <optional>

// Message files of a Maildir folder, handled by their names as the file system holds them.
//
// A file name is a string of bytes. A mail tool may have written one that is not UTF-8 (a name taken
// from an old server, a Latin-1 host name); such a file is still a message of the folder. Names are
// carried as QString with every byte that is not part of a valid UTF-8 sequence kept as the lone
// surrogate U+DC80..U+DCFF (the "surrogateescape" convention), so decodeName and encodeName round-trip
// any name and agree with QFile::decodeName / QFile::encodeName on UTF-8 names. Files are opened,
// renamed and looked at through the encoded bytes, never through QFile's own name conversion.
//
// The Maildir info (after the ":") is read and written here too: "2," followed by the flags in ASCII
// order (D draft, F flagged, P passed, R replied, S seen, T trashed).
namespace Corvelle::MailStandIn::MaildirFiles {

QString decodeName(const QByteArray& bytes);
QByteArray encodeName(const QString& name);

// The native path of a message file: the folder directory, "/", and the relative file ("cur/…").
QByteArray nativePath(const QString& folderDir, const QString& relativeFile);

// Names of the plain files of a directory (symbolic links and dot files left out), decoded.
QStringList listFiles(const QString& dir);
// Opens a message file read-only without following a symbolic link.
bool open(QFile& file, const QString& folderDir, const QString& relativeFile);
// Renames within the store; fails when the target exists. On failure errno tells why.
bool rename(const QString& fromDir, const QString& fromFile, const QString& toDir, const QString& toFile);
bool exists(const QString& folderDir, const QString& relativeFile);
// Last modification, in seconds since the epoch.
std::optional<qint64> modified(const QString& folderDir, const QString& relativeFile);

// How long a file of tmp/ stays untouched before it counts as left behind.
inline constexpr qint64 staleTemporarySeconds = 36 * 3600;
// Removes the files a writer left in the folder's tmp/ (one killed while it wrote a message), as Maildir
// readers do: regular files whose modification and change times are both over staleTemporarySeconds
// old. A file being written, or dated by its writer a moment ago, is recent by one of them and stays.
// Links, folders and anything else there stay, nothing is followed or entered, and tmp/ is read once.
void removeStaleTemporaries(const QString& folderDir);

// The unique part of a file name (up to the first ":").
QString uniqueName(const QString& fileName);
// The flags of a name's "2," info; empty when the name has none.
QString flags(const QString& fileName);
// The name with its info set to "2," and `flags` (sorted, each once); any earlier info replaced.
QString withFlags(const QString& fileName, const QString& flags);

} // namespace Corvelle::MailStandIn::MaildirFiles
