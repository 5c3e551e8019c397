#pragma once

#include "Core/Security/SecretStore.h"
#include "Core/Support/Errors.h"

#include <atomic>
#include <memory>

namespace Testing {

// The error a failing keyring throws in tests.
struct KeyringFailure final : Corvelle::Error
{
    QString description() const override { return QStringLiteral("keyring unavailable"); }
};

// An in-memory store whose reads or saves can be made to fail, as a locked or crashed keyring does.
class FlakySecretStore final : public Corvelle::SecretStore
{
public:
    std::optional<QString> read(const QString& account, std::stop_token = {}) override
    {
        if (failReads)
            throw KeyringFailure{};
        std::optional<QString> stored = m_inner.read(account);
        if (stored && locked)
            throw KeyringFailure{};
        return stored;
    }
    void save(const QString& secret, const QString& account, std::stop_token = {}) override
    {
        if (failSaves)
            throw KeyringFailure{};
        m_inner.save(secret, account);
    }
    void remove(const QString& account, std::stop_token = {}) override { m_inner.remove(account); }

    // A store that can neither read nor save.
    static std::shared_ptr<FlakySecretStore> broken()
    {
        auto store = std::make_shared<FlakySecretStore>();
        store->failReads = true;
        store->failSaves = true;
        return store;
    }

    // Set by the test, read on the key-store worker's thread.
    std::atomic<bool> failReads{false};
    std::atomic<bool> failSaves{false};
    // A locked keyring whose unlock prompt is dismissed: reading a stored secret fails, while an account
    // holding nothing reads as none, as the keyring finds its items without unlocking them.
    std::atomic<bool> locked{false};

private:
    Corvelle::InMemorySecretStore m_inner;
};

} // namespace Testing
