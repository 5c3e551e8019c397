/*
 * Computes where the data folder lies and, separately, makes a given folder private to its owner.
 * path() only builds a string; makeOwnerOnly() alone touches the disk.
 */
#include "Core/Persistence/DataFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <sys/stat.h>
#include <unistd.h>

namespace Corvelle::DataFolder {

QString path()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("com.lumeroc.Corvelle"));
}

bool makeOwnerOnly(const QString& folder)
{
    const QString absolute = QFileInfo(folder).absoluteFilePath();
    if (!QFileInfo(absolute).isDir()) {
        QDir().mkpath(QFileInfo(absolute).path());
        // Created owner-only at once rather than opened to everyone and closed afterwards.
        ::mkdir(QFile::encodeName(absolute).constData(), 0700);
    }
    // Looked up afresh because the result of mkdir is not consulted: a folder that something else
    // created in the meantime counts just as well.
    const QFileInfo info(absolute);
    if (!info.isDir())
        return false;
    if (info.ownerId() != ::geteuid())
        return true;
    constexpr QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther;
    const QFileDevice::Permissions current = info.permissions();
    // Only group and other bits are cleared, the owner's stay as they were: 0755 becomes 0700, and
    // 0500 is not touched.
    if (current & others)
        QFile::setPermissions(absolute, current & ~others);
    return true;
}

} // namespace Corvelle::DataFolder
