#pragma once

#include <QHashFunctions>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace Corvelle {

// A class into which the assistant files the message selected in Mail. The active categories are
// written into the classification prompt; destinations are remembered under the category's name.
struct MailCategory
{
    QUuid id;
    QString name;    // French name, returned by the classification
    QString symbol;  // symbol image shown beside the name
    QString details; // French description written into the prompt after the name
    bool isActive = true;

    bool operator==(const MailCategory&) const = default;

    // {"id", "name", "symbol", "details", "isActive"}; the id as upper-case canonical UUID text.
    QJsonObject toJson() const;
    // Strict: all five keys required with their types and a valid UUID; nullopt otherwise.
    static std::optional<MailCategory> fromJson(const QJsonValue& value);
    // nullopt when any element fails to decode.
    static std::optional<QList<MailCategory>> fromJsonArray(const QJsonArray& array);

    // The 15 built-in categories, all active, each with a random id drawn once per process.
    static const QList<MailCategory>& defaults();
};

inline size_t qHash(const MailCategory& category, size_t seed = 0)
{
    return qHashMulti(seed, category.id, category.name, category.symbol, category.details, category.isActive);
}

} // namespace Corvelle
