#include "Core/Security/SecretWorker.h"

#include "Core/Security/KeychainService.h"
#include "Core/Support/Errors.h"

#include <QFutureWatcher>
#include <QPromise>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <coroutine>
#include <deque>
#include <mutex>
#include <pthread.h>
#include <thread>

namespace Corvelle {

Q_LOGGING_CATEGORY(keyStoreLog, "corvelle.keystore")

namespace {

const char* nameOf(int operation)
{
    static const char* const names[] = {"read", "save", "delete"};
    return names[operation];
}

// The call the worker's thread runs now, for noteUnlockPrompt().
thread_local std::atomic<bool>* t_prompting = nullptr;

// Waits for a call to end, or for its time limit to pass, and resumes the caller straight from the
// watcher's signal rather than from a later turn of the event loop: answers that came in while the
// window's thread was busy (the window being built) all reach their callers in the same turn, before
// the window's first paint. True when the call ended.
class EndWithin
{
public:
    EndWithin(QFuture<void> future, std::chrono::milliseconds limit)
        : m_future(std::move(future)), m_limit(limit)
    {
    }

    bool await_ready() const { return m_future.isFinished(); }
    void await_suspend(std::coroutine_handle<> caller)
    {
        // Both go with the watcher, which goes after the signal that resumed the caller has returned.
        auto* watcher = new QFutureWatcher<void>;
        auto* timer = new QTimer(watcher);
        timer->setSingleShot(true);
        // Whichever comes first resumes the caller, once.
        const auto resume = [this, watcher, timer, caller](bool ended) {
            timer->stop();
            timer->disconnect();
            watcher->disconnect();
            watcher->deleteLater();
            m_ended = ended;
            caller.resume();
        };
        QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [resume] { resume(true); });
        QObject::connect(timer, &QTimer::timeout, watcher, [resume] { resume(false); });
        watcher->setFuture(m_future);
        timer->start(m_limit);
    }
    bool await_resume() const { return m_ended || m_future.isFinished(); }

private:
    QFuture<void> m_future;
    std::chrono::milliseconds m_limit;
    bool m_ended = false;
};

} // namespace

void noteUnlockPrompt()
{
    if (t_prompting)
        t_prompting->store(true);
}

// One call handed to the thread: what to do, its outcome, and the stop that the time limit or the
// worker's end requests.
struct SecretWorker::Call
{
    Operation operation = Operation::read;
    QString secret;
    QString account;
    std::stop_source stop;
    std::atomic<bool> prompting{false};
    QPromise<void> promise;
    std::optional<QString> value;
    std::exception_ptr error;
};

// The calls waiting for the thread and the one it runs. The thread holds it, and ends once the worker
// closed it and nothing waits.
struct SecretWorker::Queue
{
    std::mutex lock;
    std::condition_variable changed;
    std::deque<std::shared_ptr<Call>> waiting;
    std::shared_ptr<Call> current;
    bool closing = false;
};

std::shared_ptr<SecretWorker> SecretWorker::make(std::shared_ptr<SecretStore> store,
                                                 std::chrono::milliseconds timeLimit)
{
    return std::shared_ptr<SecretWorker>(new SecretWorker(std::move(store), timeLimit));
}

SecretWorker::SecretWorker(std::shared_ptr<SecretStore> store, std::chrono::milliseconds timeLimit)
    : m_store(std::move(store)), m_timeLimit(timeLimit)
{
    if (m_store) {
        m_queue = std::make_shared<Queue>();
        // Never joined: the worker's end must not wait on a call stuck in the store (the window would
        // freeze); the thread ends by itself once that call returns.
        std::thread(serve, m_queue, m_store).detach();
    }
}

SecretWorker::~SecretWorker()
{
    shutDown();
}

void SecretWorker::shutDown()
{
    if (!m_queue)
        return;
    const auto isWrite = [](const std::shared_ptr<Call>& call) { return call->operation != Operation::read; };
    std::deque<std::shared_ptr<Call>> dropped;
    std::unique_lock lock(m_queue->lock);
    if (m_queue->closing)
        return;
    m_queue->closing = true;
    // Reads are of no use any more: those waiting end here and now, the one under way is stopped.
    // A key the user saved or deleted is another matter: those writes stay in the queue and run.
    std::deque<std::shared_ptr<Call>>& waiting = m_queue->waiting;
    for (auto it = waiting.begin(); it != waiting.end();) {
        if (isWrite(*it)) {
            ++it;
        } else {
            dropped.push_back(std::move(*it));
            it = waiting.erase(it);
        }
    }
    if (m_queue->current && !isWrite(m_queue->current))
        m_queue->current->stop.request_stop();
    m_queue->changed.notify_all();
    // The writes get a short grace, never more: a keyring stuck on one must not hold the end for long.
    const bool written = m_queue->changed.wait_for(lock, std::min(m_timeLimit, writeGrace), [&] {
        return waiting.empty() && !(m_queue->current && isWrite(m_queue->current));
    });
    if (!written) {
        dropped.insert(dropped.end(), waiting.begin(), waiting.end());
        waiting.clear();
        if (m_queue->current)
            m_queue->current->stop.request_stop();
        qCWarning(keyStoreLog) << "a key-store write was still under way at the end; it was stopped";
    }
    lock.unlock();
    for (const std::shared_ptr<Call>& call : dropped) {
        call->stop.request_stop();
        call->error = std::make_exception_ptr(KeychainError(KeychainError::userCanceled));
        call->promise.finish();
    }
}

void SecretWorker::serve(std::shared_ptr<Queue> queue, std::shared_ptr<SecretStore> store)
{
    pthread_setname_np(pthread_self(), "Key store");
    while (true) {
        std::shared_ptr<Call> call;
        {
            std::unique_lock lock(queue->lock);
            queue->changed.wait(lock, [&] { return queue->closing || !queue->waiting.empty(); });
            if (queue->waiting.empty())
                return;
            call = std::move(queue->waiting.front());
            queue->waiting.pop_front();
            queue->current = call;
        }
        // A caller that gave up (its time limit passed while the call waited) gets nothing run.
        if (call->stop.stop_requested()) {
            call->error = std::make_exception_ptr(KeychainError(KeychainError::timedOut));
        } else {
            t_prompting = &call->prompting;
            try {
                call->value =
                    perform(*store, call->operation, call->secret, call->account, call->stop.get_token());
            } catch (...) {
                call->error = std::current_exception();
            }
            t_prompting = nullptr;
        }
        {
            const std::lock_guard lock(queue->lock);
            queue->current.reset();
        }
        // The end of the worker may be waiting for this call, when it was a write.
        queue->changed.notify_all();
        call->promise.finish();
    }
}

std::optional<QString> SecretWorker::perform(SecretStore& store, Operation operation, const QString& secret,
                                             const QString& account, std::stop_token stop)
{
    try {
        switch (operation) {
        case Operation::read:
            return store.read(account, stop);
        case Operation::save:
            store.save(secret, account, stop);
            return std::nullopt;
        case Operation::remove:
            store.remove(account, stop);
            return std::nullopt;
        }
    } catch (const KeychainError& error) {
        // The technical text is for the log only; the user reads the description.
        qCWarning(keyStoreLog).noquote().nospace()
            << nameOf(int(operation)) << " of \"" << account << "\" failed: status " << error.status()
            << (error.systemMessage().isEmpty() ? QString() : QStringLiteral(", ") + error.systemMessage());
        throw;
    } catch (const std::exception& error) {
        qCWarning(keyStoreLog).noquote().nospace()
            << nameOf(int(operation)) << " of \"" << account << "\" failed: " << error.what();
        throw;
    }
    return std::nullopt;
}

// Not coroutines themselves: a running call owns the worker, not `this`.
QCoro::Task<std::optional<QString>> SecretWorker::read(QString account)
{
    return run(shared_from_this(), Operation::read, QString(), std::move(account));
}

QCoro::Task<void> SecretWorker::save(QString secret, QString account)
{
    return [](QCoro::Task<std::optional<QString>> call) -> QCoro::Task<void> {
        co_await std::move(call);
    }(run(shared_from_this(), Operation::save, std::move(secret), std::move(account)));
}

QCoro::Task<void> SecretWorker::remove(QString account)
{
    return [](QCoro::Task<std::optional<QString>> call) -> QCoro::Task<void> {
        co_await std::move(call);
    }(run(shared_from_this(), Operation::remove, QString(), std::move(account)));
}

QCoro::Task<std::optional<QString>> SecretWorker::run(std::shared_ptr<SecretWorker> self, Operation operation,
                                                      QString secret, QString account)
{
    const std::shared_ptr<SecretStore> store = self->m_store;
    const std::shared_ptr<Queue> queue = self->m_queue;
    const std::chrono::milliseconds timeLimit = self->m_timeLimit;
    if (!store) {
        // No store at all: nothing is held, and nothing can be kept.
        if (operation == Operation::save)
            throw KeychainError(KeychainError::notAvailable);
        co_return std::nullopt;
    }

    auto call = std::make_shared<Call>();
    call->operation = operation;
    call->secret = std::move(secret);
    call->account = account;
    call->promise.start();
    {
        const std::lock_guard lock(queue->lock);
        if (queue->closing)
            throw KeychainError(KeychainError::userCanceled);
        queue->waiting.push_back(call);
    }
    queue->changed.notify_all();

    const bool ended = co_await EndWithin(call->promise.future(), timeLimit);
    if (!ended && !call->promise.future().isFinished()) {
        call->stop.request_stop();
        {
            // Still waiting its turn: it leaves the queue, so the thread never sees it.
            const std::lock_guard lock(queue->lock);
            std::erase(queue->waiting, call);
        }
        const bool prompting = call->prompting.load();
        qCWarning(keyStoreLog).noquote().nospace()
            << nameOf(int(operation)) << " of \"" << account << "\" got no answer within "
            << timeLimit.count() << " ms"
            << (prompting ? " (the keyring's unlock prompt was left unanswered)" : "");
        throw KeychainError(prompting ? KeychainError::unlockUnanswered : KeychainError::timedOut);
    }
    if (call->error)
        std::rethrow_exception(call->error);
    if (operation == Operation::save || (operation == Operation::read && call->value))
        ++self->m_openAnswers;
    co_return call->value;
}

} // namespace Corvelle
