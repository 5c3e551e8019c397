#pragma once

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

// The user-defaults store: typed values by key. Implementations: InMemoryDefaults (tests) and the
// QSettings-backed store of the application. Values keep their type: a value stored as an int reads
// back as an int, never as a string.
//
// Supported value types: bool, int (qint64), double, QString, QByteArray, QStringList,
// QMap<QString, QString> (a string map). Reading a key with the wrong type gives nullopt.
namespace Corvelle {

using StringMap = QMap<QString, QString>;

class Defaults
{
public:
    virtual ~Defaults() = default;

    // The stored value, or an invalid QVariant when the key is absent.
    virtual QVariant value(const QString& key) const = 0;
    virtual void setValue(const QString& key, const QVariant& value) = 0;
    virtual void remove(const QString& key) = 0;
    bool contains(const QString& key) const { return value(key).isValid(); }
    // The value as the store's backing file holds it now, read again, for a key the user may write by
    // hand while the program runs; invalid when the file cannot be read. A store without a file gives
    // value().
    virtual QVariant valueOnDisk(const QString& key) const { return value(key); }

    // The setter of a stored property: sets `field` to `value` and writes `stored` under `key`, also
    // when the value is equal (the key is rewritten); true when the value changed, for the caller to
    // notify.
    template <typename T> bool assign(T& field, const T& value, const QString& key, const QVariant& stored)
    {
        const bool changed = value != field;
        field = value;
        setValue(key, stored);
        return changed;
    }

    std::optional<bool> boolValue(const QString& key) const;
    std::optional<qint64> intValue(const QString& key) const;
    std::optional<double> doubleValue(const QString& key) const;
    std::optional<QString> stringValue(const QString& key) const;
    std::optional<QByteArray> bytesValue(const QString& key) const;
    std::optional<StringMap> stringMapValue(const QString& key) const;
};

class InMemoryDefaults final : public Defaults
{
public:
    QVariant value(const QString& key) const override { return m_values.value(key); }
    void setValue(const QString& key, const QVariant& value) override { m_values.insert(key, value); }
    void remove(const QString& key) override { m_values.remove(key); }

private:
    QHash<QString, QVariant> m_values;
};

} // namespace Corvelle

Q_DECLARE_METATYPE(Corvelle::StringMap)
