#include "Core/Security/SecretWorker.h"

#include "Core/Security/KeychainService.h"
#include "Core/Support/Errors.h"

#include <QCoroSignal>
#include <QFutureWatcher>
#include <QMutexLocker>
#include <QPromise>
#include <QThread>

namespace Corvelle {

Q_LOGGING_CATEGORY(keyStoreLog, "corvelle.keystore")

namespace {

const char* nameOf(int operation)
{
    static const char* const names[] = {"read", "save", "delete"};
    return names[operation];
}

} // namespace

// One call handed to the thread: its outcome, and the stop that the time limit or the worker's end
// requests.
struct SecretWorker::Call
{
    std::stop_source stop;
    QPromise<void> promise;
    std::optional<QString> value;
    std::exception_ptr error;
};

std::shared_ptr<SecretWorker> SecretWorker::make(std::shared_ptr<SecretStore> store,
                                                 std::chrono::milliseconds timeLimit)
{
    return std::shared_ptr<SecretWorker>(new SecretWorker(std::move(store), timeLimit));
}

SecretWorker::SecretWorker(std::shared_ptr<SecretStore> store, std::chrono::milliseconds timeLimit)
    : m_store(std::move(store)), m_timeLimit(timeLimit)
{
    if (m_store && m_store->mayBlock()) {
        m_thread = new QThread;
        m_thread->setObjectName(QStringLiteral("Key store"));
        m_context = new QObject;
        m_context->moveToThread(m_thread);
        m_thread->start();
    }
}

SecretWorker::~SecretWorker()
{
    if (!m_thread)
        return;
    {
        const QMutexLocker lock(&m_lock);
        for (const std::weak_ptr<Call>& weak : std::as_const(m_calls)) {
            if (const auto call = weak.lock())
                call->stop.request_stop();
        }
    }
    m_thread->quit();
    if (m_thread->wait(5000)) {
        // Calls still queued go with their context; their tasks gave up long ago.
        delete m_context;
        delete m_thread;
        return;
    }
    // A call that ignores its stop: the thread cannot be destroyed while it runs, so it is left behind.
    qCWarning(keyStoreLog) << "the key store's thread did not end; left running";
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

QCoro::Task<std::optional<QString>> SecretWorker::read(QString account)
{
    return run(shared_from_this(), Operation::read, QString(), std::move(account));
}

QCoro::Task<void> SecretWorker::save(QString secret, QString account)
{
    co_await run(shared_from_this(), Operation::save, std::move(secret), std::move(account));
}

QCoro::Task<void> SecretWorker::remove(QString account)
{
    co_await run(shared_from_this(), Operation::remove, QString(), std::move(account));
}

QCoro::Task<std::optional<QString>> SecretWorker::run(std::shared_ptr<SecretWorker> self, Operation operation,
                                                      QString secret, QString account)
{
    if (!self->m_store) {
        // No store at all: nothing is held, and nothing can be kept.
        if (operation == Operation::save)
            throw KeychainError(KeychainError::notAvailable);
        co_return std::nullopt;
    }
    if (!self->m_thread)
        co_return perform(*self->m_store, operation, secret, account, {});

    auto call = std::make_shared<Call>();
    {
        const QMutexLocker lock(&self->m_lock);
        self->m_calls.removeIf([](const std::weak_ptr<Call>& weak) { return weak.expired(); });
        self->m_calls.append(call);
    }
    QFutureWatcher<void> watcher;
    watcher.setFuture(call->promise.future());
    call->promise.start();
    // The thread holds the call and the store, not the worker: a caller that gave up lets it go.
    QMetaObject::invokeMethod(
        self->m_context,
        [store = self->m_store, call, operation, secret, account] {
            if (!call->stop.stop_requested()) {
                try {
                    call->value = perform(*store, operation, secret, account, call->stop.get_token());
                } catch (...) {
                    call->error = std::current_exception();
                }
            }
            call->promise.finish();
        },
        Qt::QueuedConnection);

    auto finished = qCoro(static_cast<QFutureWatcherBase*>(&watcher), &QFutureWatcherBase::finished,
                          self->m_timeLimit);
    const auto ended = co_await std::move(finished);
    if (!ended && !call->promise.future().isFinished()) {
        call->stop.request_stop();
        qCWarning(keyStoreLog).noquote().nospace()
            << nameOf(int(operation)) << " of \"" << account << "\" got no answer within "
            << self->m_timeLimit.count() << " ms";
        throw KeychainError(KeychainError::timedOut);
    }
    if (call->error)
        std::rethrow_exception(call->error);
    co_return call->value;
}

} // namespace Corvelle
