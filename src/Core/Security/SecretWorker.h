#pragma once

#include "Core/Security/SecretStore.h"

#include <QCoroTask>
#include <QLoggingCategory>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

namespace Corvelle {

Q_DECLARE_LOGGING_CATEGORY(keyStoreLog)

// Runs the calls of a secret store away from the window's thread, so that a keyring that prompts,
// hangs or is not there never freezes the window. The store is called on one thread of the worker's
// own, one call at a time, in the order asked; every call ends within the time limit, counted from when
// it was asked: past it the caller gets KeychainError::timedOut (or KeychainError::unlockUnanswered
// when the store was waiting on its unlock prompt) and the call is stopped, or never started when still
// waiting its turn. Every store goes this one way, the one in memory of the tests too.
//
// Failures reach the caller unchanged; each is also written to the log (category
// "corvelle.keystore") with the operation, the account and the store's own technical text, never
// the secret.
//
// The application owns one worker for its keyring and hands it to every user of the keyring, so that
// "one call at a time" holds for the whole process. shutDown() (also the worker's end) stops every read
// at once, lets the writes asked before it finish within a short grace, and lets the thread go without
// waiting for it: a call stuck in the store ends on its own, and the thread with it. Call from one
// thread (the window's).
class SecretWorker final : public std::enable_shared_from_this<SecretWorker>
{
public:
    static constexpr std::chrono::milliseconds defaultTimeLimit{30000};
    // How long the end waits, at most, for the writes asked before it (never longer than the time limit).
    static constexpr std::chrono::milliseconds writeGrace{5000};

    static std::shared_ptr<SecretWorker> make(std::shared_ptr<SecretStore> store,
                                              std::chrono::milliseconds timeLimit = defaultTimeLimit);
    ~SecretWorker();
    SecretWorker(const SecretWorker&) = delete;
    SecretWorker& operator=(const SecretWorker&) = delete;

    const std::shared_ptr<SecretStore>& store() const { return m_store; }
    std::chrono::milliseconds timeLimit() const { return m_timeLimit; }

    QCoro::Task<std::optional<QString>> read(QString account);
    QCoro::Task<void> save(QString secret, QString account);
    QCoro::Task<void> remove(QString account);

    // How many calls have shown the store open so far, counted on the window's thread as each call
    // ends: a read that returned a stored secret, or a save that succeeded. A read that finds nothing
    // shows nothing (a locked keyring finds its items without unlocking them), nor does a deletion (an
    // absent item needs no unlocking) or a failure. A user of the store whose call failed (a locked
    // keyring, an unlock prompt dismissed) asks again only once this has grown, so that a prompt the
    // user dismissed is never followed by another one that nothing of theirs asked for.
    quint64 openAnswers() const { return m_openAnswers; }

    // The application's end. Reads are of no use any more: every read waiting its turn fails at once
    // with KeychainError::userCanceled, the read under way is asked to stop, and so does every later
    // call. Writes asked before (a key saved or deleted) are what the user asked to keep: the one under
    // way and those waiting still run, and this waits for them, at most writeGrace (or the time limit
    // when shorter); what is left then is stopped. Never waits for a read, nor for the thread itself.
    void shutDown();

private:
    enum class Operation
    {
        read,
        save,
        remove
    };
    struct Call;
    struct Queue;

    SecretWorker(std::shared_ptr<SecretStore> store, std::chrono::milliseconds timeLimit);
    // The call itself, on whatever thread runs it; failures are logged here.
    static std::optional<QString> perform(SecretStore& store, Operation operation, const QString& secret,
                                          const QString& account, std::stop_token stop);
    static void serve(std::shared_ptr<Queue> queue, std::shared_ptr<SecretStore> store);
    // Holds the worker until the call ends: only shutDown() stops a call before its time limit.
    static QCoro::Task<std::optional<QString>> run(std::shared_ptr<SecretWorker> self, Operation operation,
                                                   QString secret, QString account);

    std::shared_ptr<SecretStore> m_store;
    std::chrono::milliseconds m_timeLimit;
    // Shared with the thread, which lets go of it when it ends; none without a store.
    std::shared_ptr<Queue> m_queue;
    quint64 m_openAnswers = 0;
};

} // namespace Corvelle
