#pragma once

#include <QByteArray>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace Testing {

// The whole path a libc call names by a folder's descriptor and a name in it (openat(), fstatat()…), as
// a hook standing in for that call compares it with the path a case watches; nothing when the folder's
// path cannot be told.
inline std::optional<QByteArray> pathAt(int folder, const char* name)
{
    QByteArray path(name);
    if (folder == AT_FDCWD || path.startsWith('/'))
        return path;
    char at[4096];
    const ssize_t size =
        ::readlink(QByteArray("/proc/self/fd/" + QByteArray::number(folder)).constData(), at, sizeof at);
    if (size <= 0)
        return std::nullopt;
    return QByteArray(at, size) + '/' + path;
}

} // namespace Testing
