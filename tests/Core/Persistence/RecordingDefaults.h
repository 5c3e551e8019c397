#pragma once

#include "Core/Persistence/Defaults.h"

#include <QStringList>

// In-memory defaults that also record every write ("set key" / "remove key"), to check which keys a
// store writes and that it writes on every set.
class RecordingDefaults final : public Corvelle::Defaults
{
public:
    QVariant value(const QString& key) const override { return m_store.value(key); }
    void setValue(const QString& key, const QVariant& value) override
    {
        m_writes << QStringLiteral("set ") + key;
        m_store.setValue(key, value);
    }
    void remove(const QString& key) override
    {
        m_writes << QStringLiteral("remove ") + key;
        m_store.remove(key);
    }
    // Seeds a value without recording it.
    void seed(const QString& key, const QVariant& value) { m_store.setValue(key, value); }
    QStringList takeWrites() { return std::exchange(m_writes, {}); }

private:
    Corvelle::InMemoryDefaults m_store;
    QStringList m_writes;
};
