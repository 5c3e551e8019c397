/*
 * Converts folder choices to and from JSON, the list forms passing the work on each element to the
 * shared Json helpers.
 */
#include "Core/Persistence/FolderChoice.h"

#include "Core/Support/Json.h"

namespace Corvelle {

QJsonObject FolderChoice::toJson() const
{
    return QJsonObject{{QStringLiteral("account"), account}, {QStringLiteral("mailbox"), mailbox}};
}

std::optional<FolderChoice> FolderChoice::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    const QJsonValue account = o.value(QStringLiteral("account"));
    const QJsonValue mailbox = o.value(QStringLiteral("mailbox"));
    // A missing member reads as undefined, which is not a string, and is refused like a wrong
    // type; an empty account string passes.
    if (!account.isString() || !mailbox.isString())
        return std::nullopt;
    return FolderChoice{account.toString(), mailbox.toString()};
}

QJsonArray FolderChoice::toJsonArray(const QList<FolderChoice>& folders)
{
    return Json::toArray(folders);
}

std::optional<QList<FolderChoice>> FolderChoice::fromJsonArray(const QJsonArray& array)
{
    return Json::fromArray<FolderChoice>(array);
}

} // namespace Corvelle
