#pragma once

#include <QHash>
#include <QString>
#include <mutex>
#include <optional>

namespace Corvelle {

// Text secrets by account name. Implementations: KeychainService (the desktop Secret Service) and
// InMemorySecretStore. Operations are synchronous and may throw the store's own error type.
class SecretStore
{
public:
    virtual ~SecretStore() = default;
    // The stored text, or nullopt when the account holds nothing.
    virtual std::optional<QString> read(const QString& account) = 0;
    // Stores `secret` under `account`, replacing what was there.
    virtual void save(const QString& secret, const QString& account) = 0;
    // Removes the account; an account that holds nothing is no error.
    virtual void remove(const QString& account) = 0;
};

// A store that lives only in memory; shared by reference, safe to use from several threads. Never fails.
class InMemorySecretStore final : public SecretStore
{
public:
    std::optional<QString> read(const QString& account) override
    {
        std::lock_guard lock(m_lock);
        const auto it = m_values.constFind(account);
        if (it == m_values.constEnd())
            return std::nullopt;
        return *it;
    }
    void save(const QString& secret, const QString& account) override
    {
        std::lock_guard lock(m_lock);
        m_values.insert(account, secret);
    }
    void remove(const QString& account) override
    {
        std::lock_guard lock(m_lock);
        m_values.remove(account);
    }

private:
    std::mutex m_lock;
    QHash<QString, QString> m_values;
};

} // namespace Corvelle
