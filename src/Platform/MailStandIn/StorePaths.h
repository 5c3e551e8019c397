#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Name resolution inside the mail store. Names given by callers are matched against directory
// listings and never joined into a path unchecked, so "..", "/" or NUL can never leave the store.
namespace Corvelle::MailStandIn::StorePaths {

// Not empty, not "." or "..", and without "/" or NUL.
bool isValidComponent(const QString& name);
// Exact or canonically equivalent (NFC) equality.
bool sameName(const QString& a, const QString& b);
// Subdirectories of `dir` that can be folders: no hidden names, no cur/new/tmp, no symbolic links;
// in Finder order (numeric, case-insensitive).
QStringList childDirectories(const QString& dir);
// The path of the child folder directory of `dir` whose name matches `name`; empty when there is none.
// Throws StoreError(invalidName) for a refused name.
QString resolveChild(const QString& dir, const QString& name);
// Walks `path` ("A/B/C") from `accountDir`; empty when a component is missing. Throws
// StoreError(invalidName) when a component is refused (empty, ".", "..", NUL). In a Maildir++ account
// the path is matched against maildirPlusPlusFolders(); a container-only node answers the directory
// its folder would have (which need not exist).
QString resolveFolder(const QString& accountDir, const QString& path);
// Every Maildir directory of the folder at `path`: the one resolveFolder() answers first, then the other
// spellings of a Maildir++ path; empty when the folder is missing. Throws like resolveFolder().
QStringList resolveFolderDirectories(const QString& accountDir, const QString& path);
// A directory with cur/ and new/ (tmp/ is created when missing on delivery).
bool isMaildir(const QString& dir);

// The Maildir++ layout (Dovecot, Courier, offlineimap with "." as separator): the account directory is
// itself the Maildir of "INBOX", and each folder is a Maildir directly under it named "." followed by
// its path with "." between components (".Archives.2024" is "Archives/2024"), each component in IMAP
// modified UTF-7 ("&AOk-" is "é", "&-" is "&"). Only an account directory of a plain tree (no
// .corvelle/store.json beside it) that holds cur/ and new/ is read this way.
bool isMaildirPlusPlusAccount(const QString& accountDir);

struct MaildirPlusPlusFolder
{
    QStringList components; // decoded, for display and matching
    QStringList encoded;    // as spelled on disk
    QString directory;      // absolute; for a container, where its folder would be
    // Other directories that spell the same path (".Caf&AOk-" and ".Café" are both "Café"), after the
    // first in name order: the folder lists their messages too; what arrives goes to `directory`.
    QStringList alsoDirectories;
    bool isContainer = false;
};
// Every folder of a Maildir++ account and a container for each missing parent, parents before
// children, siblings in Finder order. Names that cannot be a folder (an empty or refused component, a
// symbolic link) are left out; a second spelling of a path already listed is one of its
// alsoDirectories; a component that is not valid modified UTF-7 is shown as spelled.
QList<MaildirPlusPlusFolder> maildirPlusPlusFolders(const QString& accountDir);
// The directory a new folder at `path` gets in a Maildir++ account: existing parents keep their
// spelling, new components are encoded. Throws StoreError(invalidName) for a refused component or one
// holding ".", which the layout uses as its separator.
QString maildirPlusPlusDirectoryFor(const QString& accountDir, const QString& path);
// Modified UTF-7 names; decodeFolderName answers nothing when `encoded` is malformed.
std::optional<QString> decodeFolderName(const QString& encoded);
QString encodeFolderName(const QString& name);

} // namespace Corvelle::MailStandIn::StorePaths
