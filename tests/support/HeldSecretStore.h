#pragma once

#include "Core/Security/KeychainService.h"
#include "Core/Security/SecretStore.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace Testing {

// A store that blocks its caller as a desktop keyring does while it prompts or does not answer: every
// call waits until the test lets calls through (letThrough()) or its stop is requested, then fails
// with the keychain status `failure` when set (with an English technical text, as the Secret Service
// gives), else behaves as memory. A call stopped before it was let through throws the keychain's
// "cancelled" error.
class HeldSecretStore final : public Corvelle::SecretStore
{
public:
    std::optional<QString> read(const QString& account, std::stop_token stop = {}) override
    {
        hold(stop);
        return m_inner.read(account);
    }
    void save(const QString& secret, const QString& account, std::stop_token stop = {}) override
    {
        hold(stop);
        m_inner.save(secret, account);
    }
    void remove(const QString& account, std::stop_token stop = {}) override
    {
        hold(stop);
        m_inner.remove(account);
    }

    void letThrough()
    {
        std::lock_guard lock(m_lock);
        m_open = true;
        m_changed.notify_all();
    }

    // The keychain status every call fails with once let through; none: calls succeed.
    std::optional<qint32> failure;
    // Calls wait for letThrough() alone, whatever their stop says (a store stuck in a call).
    std::atomic<bool> ignoresStop{false};
    // Calls that started, and whether one ran on the caller's thread.
    std::atomic<int> started{0};
    std::atomic<int> stopped{0};
    std::atomic<bool> ranOnTheMainThread{false};
    Corvelle::InMemorySecretStore& inner() { return m_inner; }

private:
    void hold(std::stop_token stop)
    {
        ++started;
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            ranOnTheMainThread = true;
        std::unique_lock lock(m_lock);
        if (!m_changed.wait(lock, ignoresStop ? std::stop_token() : stop, [this] { return m_open; })) {
            ++stopped;
            throw Corvelle::KeychainError(Corvelle::KeychainError::userCanceled,
                                          QStringLiteral("Operation was cancelled"));
        }
        if (failure)
            throw Corvelle::KeychainError(*failure,
                                          QStringLiteral("Secret Service said no (technical text)"));
    }

    std::mutex m_lock;
    std::condition_variable_any m_changed;
    bool m_open = false;
    Corvelle::InMemorySecretStore m_inner;
};

// Lets `store` through after `after` unless destroyed first. A test whose window's thread wrongly
// calls the store in place would block there for good: with this beside it, the call ends and the
// test's checks fail instead of hanging.
class LetThroughLater
{
public:
    explicit LetThroughLater(std::shared_ptr<HeldSecretStore> store,
                             std::chrono::milliseconds after = std::chrono::seconds(5))
        : m_thread([store = std::move(store), after](std::stop_token stop) {
              std::mutex lock;
              std::condition_variable_any never;
              std::unique_lock guard(lock);
              never.wait_for(guard, stop, after, [] { return false; });
              if (!stop.stop_requested())
                  store->letThrough();
          })
    {
    }

private:
    std::jthread m_thread;
};

} // namespace Testing
