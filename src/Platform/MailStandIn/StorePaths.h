#pragma once

#include <QString>
#include <QStringList>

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
// StoreError(invalidName) when a component is refused (empty, ".", "..", NUL).
QString resolveFolder(const QString& accountDir, const QString& path);
// A directory with cur/ and new/ (tmp/ is created when missing on delivery).
bool isMaildir(const QString& dir);
// Finder order of names.
void sortLikeFinder(QStringList& names);

} // namespace Corvelle::MailStandIn::StorePaths
