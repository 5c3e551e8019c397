/*
 * Converts the accounts of a listing to JSON and back. Writing cannot fail, while reading is all
 * or nothing: one bad value inside an account rejects that account, and one bad account rejects
 * the whole array.
 */
#include "Core/Mail/CleanupAccount.h"

#include "Core/Support/Json.h"

namespace Corvelle {

QJsonObject CleanupAccount::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("name"), name);
    object.insert(QStringLiteral("mailboxes"), QJsonArray::fromStringList(mailboxes));
    return object;
}

std::optional<CleanupAccount> CleanupAccount::fromJson(const QJsonObject& object)
{
    // The Json helpers report a missing key or a wrong type by throwing; the exception stops here
    // and becomes nullopt, so a half-filled account never gets out.
    try {
        CleanupAccount account;
        account.name = Json::requireString(object, QStringLiteral("name"));
        const QJsonArray boxes = Json::requireArray(object, QStringLiteral("mailboxes"));
        for (const QJsonValue& value : boxes)
            account.mailboxes.append(Json::asString(value, QStringLiteral("mailboxes")));
        return account;
    } catch (const Json::DecodeError&) {
        return std::nullopt;
    }
}

QJsonArray CleanupAccount::toJsonArray(const QList<CleanupAccount>& accounts)
{
    QJsonArray array;
    for (const CleanupAccount& account : accounts)
        array.append(account.toJson());
    return array;
}

std::optional<QList<CleanupAccount>> CleanupAccount::fromJsonArray(const QJsonArray& array)
{
    QList<CleanupAccount> accounts;
    for (const QJsonValue& value : array) {
        // Checked first because toObject() on another kind of value would silently give an empty
        // object.
        if (!value.isObject())
            return std::nullopt;
        std::optional<CleanupAccount> account = fromJson(value.toObject());
        if (!account)
            return std::nullopt;
        accounts.append(*account);
    }
    return accounts;
}

} // namespace Corvelle
