#pragma once

#include <QHashFunctions>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace Corvelle {

// One account of Mail with the full path of each of its folders, as the listing gives it.
// Serialised as {"name": ..., "mailboxes": [...]}.
struct CleanupAccount
{
    QString name;          // the empty name stands for the local folders ("Sur mon Mac")
    QStringList mailboxes; // full paths, components joined with "/", sorted

    // Identifiable by name.
    const QString& id() const { return name; }

    QJsonObject toJson() const;
    // Strict: both keys required with the right types; nullopt otherwise.
    static std::optional<CleanupAccount> fromJson(const QJsonObject& object);

    static QJsonArray toJsonArray(const QList<CleanupAccount>& accounts);
    // Strict: nullopt when any element fails to decode.
    static std::optional<QList<CleanupAccount>> fromJsonArray(const QJsonArray& array);

    bool operator==(const CleanupAccount&) const = default;
};

inline size_t qHash(const CleanupAccount& account, size_t seed = 0)
{
    return qHashMulti(seed, account.name, account.mailboxes);
}

} // namespace Corvelle
