#pragma once

#include <QHashFunctions>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace Corvelle {

// One Mail folder: the account name (empty for the local folders) and the folder's full path.
// Serialised as {"account": ..., "mailbox": ...}, both strings, both required.
struct FolderChoice
{
    QString account;
    QString mailbox;

    bool operator==(const FolderChoice&) const = default;

    QJsonObject toJson() const;
    static std::optional<FolderChoice> fromJson(const QJsonValue& value);
    static QJsonArray toJsonArray(const QList<FolderChoice>& folders);
    // nullopt when any element fails to decode.
    static std::optional<QList<FolderChoice>> fromJsonArray(const QJsonArray& array);
};

inline size_t qHash(const FolderChoice& folder, size_t seed = 0)
{
    return qHashMulti(seed, folder.account, folder.mailbox);
}

} // namespace Corvelle
