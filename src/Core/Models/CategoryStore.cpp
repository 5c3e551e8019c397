/*
 * Keeps the categories and filing destinations in memory, loaded from the defaults at
 * construction. The two setters change memory and signal only on a real difference;
 * setDestination() goes through one of them and then saves the map.
 */
#include "Core/Models/CategoryStore.h"

#include "Core/Support/Json.h"

namespace Corvelle {

namespace {

const QString kCategories = QStringLiteral("categories");
const QString kDestinations = QStringLiteral("categoryDestinations");

std::optional<QList<MailCategory>> storedCategories(const Defaults& defaults)
{
    const auto data = defaults.bytesValue(kCategories);
    if (!data)
        return std::nullopt;
    const auto doc = Json::parseDocument(*data);
    if (!doc || !doc->isArray())
        return std::nullopt;
    auto categories = MailCategory::fromJsonArray(doc->array());
    // An empty stored list counts as absent, like unreadable JSON, so the constructor falls back
    // to the built-in categories.
    if (!categories || categories->isEmpty())
        return std::nullopt;
    return categories;
}

} // namespace

CategoryStore::CategoryStore(Defaults& defaults, QObject* parent) : QObject(parent), m_defaults(defaults)
{
    m_categories = storedCategories(m_defaults).value_or(MailCategory::defaults());
    m_destinations = m_defaults.stringMapValue(kDestinations).value_or(StringMap());
}

void CategoryStore::setCategories(const QList<MailCategory>& categories)
{
    // Setting an equal list emits nothing, which keeps a two-way property binding from looping.
    if (categories == m_categories)
        return;
    m_categories = categories;
    Q_EMIT categoriesChanged();
}

QList<MailCategory> CategoryStore::active() const
{
    QList<MailCategory> result;
    for (const MailCategory& category : m_categories) {
        if (category.isActive)
            result.append(category);
    }
    return result;
}

void CategoryStore::setDestinations(const StringMap& destinations)
{
    if (destinations == m_destinations)
        return;
    m_destinations = destinations;
    Q_EMIT destinationsChanged();
}

std::optional<QString> CategoryStore::destination(const QString& category, const QString& account) const
{
    const auto it = m_destinations.constFind(destinationKey(category, account));
    if (it == m_destinations.constEnd())
        return std::nullopt;
    return *it;
}

void CategoryStore::setDestination(const std::optional<QString>& folder, const QString& category,
                                   const QString& account)
{
    StringMap next = m_destinations;
    if (folder)
        next.insert(destinationKey(category, account), *folder);
    else
        next.remove(destinationKey(category, account));
    // Signals before the write below: a slot that reads the defaults directly still sees the old
    // map.
    setDestinations(next);
    // Saves the whole current map, so entries set earlier through setDestinations() without being
    // saved are stored now as well.
    m_defaults.setValue(kDestinations, QVariant::fromValue(m_destinations));
}

QString CategoryStore::destinationKey(const QString& category, const QString& account)
{
    // The account comes first although it is the second parameter; swapping them would orphan
    // stored entries. The separator keeps "ab" + "c" apart from "a" + "bc".
    return account % QChar(0x1F) % category;
}

} // namespace Corvelle
