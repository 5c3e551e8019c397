#pragma once

#include "Core/Models/MailCategory.h"
#include "Core/Persistence/Defaults.h"

#include <QObject>
#include <optional>

namespace Corvelle {

// The categories of the assistant and, per category and account, the folder the user last filed
// such a message into. One instance per process, owned by the preferences store; main thread only.
//
// The list of categories is read once and never written: switching a category off lasts until the
// application quits. Destinations are keyed by account name + U+001F + category name and the whole
// map is written under "categoryDestinations" by setDestination().
class CategoryStore final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(
        QList<Corvelle::MailCategory> categories READ categories WRITE setCategories NOTIFY categoriesChanged)
    Q_PROPERTY(
        Corvelle::StringMap destinations READ destinations WRITE setDestinations NOTIFY destinationsChanged)

public:
    // Reads "categories" and "categoryDestinations"; writes nothing. `defaults` must outlive the store.
    explicit CategoryStore(Defaults& defaults, QObject* parent = nullptr);

    const QList<MailCategory>& categories() const { return m_categories; }
    // Not persisted.
    void setCategories(const QList<MailCategory>& categories);
    // The active categories in list order.
    QList<MailCategory> active() const;

    const StringMap& destinations() const { return m_destinations; }
    // Not persisted.
    void setDestinations(const StringMap& destinations);

    std::optional<QString> destination(const QString& category, const QString& account) const;
    // None forgets the destination; the whole map is written either way.
    void setDestination(const std::optional<QString>& folder, const QString& category,
                        const QString& account);

    static QString destinationKey(const QString& category, const QString& account);

Q_SIGNALS:
    void categoriesChanged();
    void destinationsChanged();

private:
    Defaults& m_defaults;
    QList<MailCategory> m_categories;
    StringMap m_destinations;
};

} // namespace Corvelle
