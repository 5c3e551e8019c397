#pragma once

#include <QString>

// The application's data folder, shared by the analysis cache and the local mail store. It holds the
// user's mail and analyses, so it is owner-only (0700) whoever creates it.
namespace Corvelle::DataFolder {

// "<generic data location>/com.lumeroc.Corvelle".
QString path();

// Creates `folder` when absent (missing parents as usual, the folder itself 0700); an existing folder
// this user owns loses any group and other access, one of another user is left as it is. True when
// the folder exists afterwards.
bool makeOwnerOnly(const QString& folder);

} // namespace Corvelle::DataFolder
