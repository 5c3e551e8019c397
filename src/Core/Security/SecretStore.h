#pragma once

#include <QHash>
#include <QString>
#include <mutex>
#include <optional>
#include <stop_token>

namespace Corvelle {

// Text secrets by account name. Implementations: KeychainService (the desktop Secret Service) and
// InMemorySecretStore. Operations are synchronous and may throw the store's own error type.
//
// A call may block for long (a desktop keyring can prompt, or never answer): the window's thread
// reaches a store only through a SecretWorker. `stop`, requested from another thread, ends a blocked
// call as soon as the store can (the call then throws).
class SecretStore
{
public:
    virtual ~SecretStore() = default;
    // The stored text, or nullopt when the account holds nothing.
    virtual std::optional<QString> read(const QString& account, std::stop_token stop = {}) = 0;
    // Stores `secret` under `account`, replacing what was there.
    virtual void save(const QString& secret, const QString& account, std::stop_token stop = {}) = 0;
    // Removes the account; an account that holds nothing is no error.
    virtual void remove(const QString& account, std::stop_token stop = {}) = 0;
};

// Said by a store, on the thread of its call, just before the call waits on the user to unlock the
// keyring (the service's own prompt). The key-store worker then reports a call that gets no answer in
// time as a locked keyring whose prompt was left unanswered, not as a service that does not answer.
// Does nothing outside a worker's call.
void noteUnlockPrompt();

// A store that lives only in memory; shared by reference, safe to use from several threads. Never fails.
class InMemorySecretStore final : public SecretStore
{
public:
    std::optional<QString> read(const QString& account, std::stop_token = {}) override
    {
        std::lock_guard lock(m_lock);
        const auto it = m_values.constFind(account);
        if (it == m_values.constEnd())
            return std::nullopt;
        return *it;
    }
    void save(const QString& secret, const QString& account, std::stop_token = {}) override
    {
        std::lock_guard lock(m_lock);
        m_values.insert(account, secret);
    }
    void remove(const QString& account, std::stop_token = {}) override
    {
        std::lock_guard lock(m_lock);
        m_values.remove(account);
    }

private:
    std::mutex m_lock;
    QHash<QString, QString> m_values;
};

} // namespace Corvelle
