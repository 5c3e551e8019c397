#include "Core/Persistence/FolderChoice.h"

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
    if (!account.isString() || !mailbox.isString())
        return std::nullopt;
    return FolderChoice{account.toString(), mailbox.toString()};
}

QJsonArray FolderChoice::toJsonArray(const QList<FolderChoice>& folders)
{
    QJsonArray array;
    for (const FolderChoice& folder : folders)
        array.append(folder.toJson());
    return array;
}

std::optional<QList<FolderChoice>> FolderChoice::fromJsonArray(const QJsonArray& array)
{
    QList<FolderChoice> result;
    for (const QJsonValue& element : array) {
        const auto folder = fromJson(element);
        if (!folder)
            return std::nullopt;
        result.append(*folder);
    }
    return result;
}

} // namespace Corvelle
