/*
 * Builds the surroundings of an assistant model without network, real Mail or stored settings.
 * Services owns them all and lends them out as raw pointers in an AssistantContext, so it must
 * outlive the operations started with one. A request passes through AIService to
 * HeldProvider::complete(), which records it and suspends until the test supplies an outcome or a
 * stop arrives; both resume it from the event loop, so a test has to let the loop run before it
 * looks at the result. Mail calls are synchronous: they record their arguments or rethrow the
 * error the test has set.
 */
#pragma once

// Seams of the assistant's tests: a model vendor whose calls the test answers one by one, a scripted
// Mail, and the context that binds them with in-memory preferences.

#include "Core/AI/AIError.h"
#include "Core/AI/AIProvider.h"
#include "Core/AI/AIService.h"
#include "Core/Mail/MailClassificationService.h"
#include "Core/Mail/ReplyService.h"
#include "Core/Models/CategoryStore.h"
#include "Core/Persistence/PreferencesStore.h"
#include "Core/Security/SecretStore.h"
#include "Core/Support/Cancellation.h"
#include "Core/Support/Json.h"
#include "Features/Assistant/AssistantContext.h"
#include "support/AwaitTask.h"
#include "support/HangBound.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QUuid>
#include <algorithm>
#include <coroutine>
#include <memory>
#include <variant>

namespace AssistantFixtures {

using namespace Corvelle;

// A vendor whose every call waits until the test answers it (answer(), failCall()). A stopped call
// ends with `Cancelled` from the event loop, unless `ignoresStop` is set: then it waits for its answer
// all the same, as a reply already on the wire would arrive after the caller gave up on it.
class HeldProvider final : public AIProvider
{
public:
    // One recorded request and the coroutine waiting on it. The list, the coroutine and the queued
    // callbacks share it, so it stays valid whichever of them lets go first.
    struct Call
    {
        AIRequest request;
        std::coroutine_handle<> waiter;
        std::optional<std::variant<AIResponse, std::exception_ptr>> outcome;
        bool stopped = false;
        bool ended = false;
        // Resumes the waiter at most once: the answer or the stop, whichever runs first, sets
        // `ended`, and the other then returns. The handle is taken out before resume(), because
        // the coroutine may run to its end in there and leave the stored handle dangling.
        void end()
        {
            if (ended)
                return;
            ended = true;
            if (waiter)
                std::exchange(waiter, {}).resume();
        }
    };

    AIProviderKind kind() const override { return AIProviderKind::anthropic; }
    QCoro::Task<QList<AIModelInfo>> listModels(QString, std::stop_token) const override { co_return {}; }
    QCoro::Task<void> verifyAccess(QString, std::optional<QString>, std::stop_token) const override
    {
        co_return;
    }

    QCoro::Task<AIResponse> complete(AIRequest request, QString, std::stop_token stop) const override
    {
        // Comes before the append, so a request that is already stopped gets no index and does not
        // show in callCount().
        throwIfStopped(stop);
        auto call = std::make_shared<Call>();
        call->request = std::move(request);
        m_calls->append(call);
        QObject* context = m_context.get();
        // Copied, like the context pointer, so that the stop callback does not have to reach back
        // into the provider.
        const bool ignores = ignoresStop;
        {
            // A stop callback runs inside the caller's stop request. Ending the call through
            // deferAbort() keeps the coroutine from resuming in the middle of, say, the model's
            // cancel().
            std::stop_callback onStop(stop, [call, context, ignores] {
                if (ignores)
                    return;
                deferAbort(context, [call] {
                    call->stopped = true;
                    call->end();
                });
            });
            Wait wait{call};
            co_await wait;
        }
        // Tested before the outcome is read: a stopped call may have none, and dereferencing the
        // empty optional would be undefined. When the stop runs first it also wins over an outcome
        // already stored.
        if (call->stopped)
            throw Cancelled{};
        if (auto* error = std::get_if<std::exception_ptr>(&*call->outcome))
            std::rethrow_exception(*error);
        co_return std::get<AIResponse>(*call->outcome);
    }

    // Gives the present count without waiting, unlike request() and isWaiting(), which run the
    // event loop through callPointer() until call `i` exists and throw if it does not come in
    // time.
    qsizetype callCount() const { return m_calls->size(); }
    const AIRequest& request(qsizetype i) const { return callAt(i).request; }
    bool isWaiting(qsizetype i) const { return !callAt(i).ended; }
    // False as well when no call has been made yet, so by itself it does not prove that an
    // operation has ended.
    bool isAnyWaiting() const
    {
        return std::any_of(m_calls->cbegin(), m_calls->cend(), [](const auto& call) { return !call->ended; });
    }
    // Waits for call `i` to end: an answered or stopped call runs its operation on to its end at once,
    // also one whose result the model drops.
    bool waitForEnd(qsizetype i) const
    {
        return QTest::qWaitFor([&] { return !isWaiting(i); }, Testing::hangBoundMs);
    }

    // Ends call `i` with `response`, from the event loop.
    void answer(qsizetype i, AIResponse response)
    {
        // The outcome is stored before end() is queued, because complete() reads it as soon as it
        // resumes. For a call that a stop has already ended, the queued end() does nothing.
        auto call = callPointer(i);
        call->outcome = std::move(response);
        deferAbort(m_context.get(), [call] { call->end(); });
    }
    // Takes the same path as answer(), with an exception that complete() rethrows to its caller.
    void failCall(qsizetype i, std::exception_ptr error)
    {
        auto call = callPointer(i);
        call->outcome = std::move(error);
        deferAbort(m_context.get(), [call] { call->end(); });
    }

    // Read once as a call starts, so it has to be set before the request it is meant for.
    bool ignoresStop = false;

private:
    // Call `i`, once it is made: the key is read on the key store's thread before any call.
    std::shared_ptr<Call> callPointer(qsizetype i) const
    {
        // Indexes start at 0: for `i` = 1 the wait ends when the list holds two calls. Throwing
        // afterwards keeps at() from being reached with an index out of range.
        if (!QTest::qWaitFor([&] { return m_calls->size() > i; }, Testing::hangBoundMs))
            throw std::runtime_error("the vendor was not called");
        return m_calls->at(i);
    }
    const Call& callAt(qsizetype i) const { return *callPointer(i); }

    // Parks the coroutine by leaving its handle in the call, where end() finds it. A call that has
    // already ended is not suspended at all, since nobody would resume it.
    struct Wait
    {
        std::shared_ptr<Call> call;
        bool await_ready() const { return call->ended; }
        void await_suspend(std::coroutine_handle<> handle) { call->waiter = handle; }
        void await_resume() const {}
    };

    // Held through a pointer so that complete(), which is const, can still append.
    std::shared_ptr<QList<std::shared_ptr<Call>>> m_calls = std::make_shared<QList<std::shared_ptr<Call>>>();
    std::unique_ptr<QObject> m_context = std::make_unique<QObject>();
};

// Either count can be std::nullopt, for an answer whose usage is only partly known.
inline AIResponse response(const QString& text, std::optional<qint64> in = 120,
                           std::optional<qint64> out = 40, bool truncated = false)
{
    AIResponse r;
    r.text = text;
    r.model = QStringLiteral("claude-test-1");
    r.provider = AIProviderKind::anthropic;
    r.usage.inputTokens = in;
    r.usage.outputTokens = out;
    r.truncated = truncated;
    return r;
}

// The category goes in unchecked, so a test can also answer with one that was not offered.
inline QString classificationJson(const QString& category, bool actionRequired = true,
                                  const QString& action = QStringLiteral("Répondre au client"))
{
    const QJsonObject o{{QStringLiteral("category"), category},
                        {QStringLiteral("priority"), QStringLiteral("high")},
                        {QStringLiteral("confidence"), 0.82},
                        {QStringLiteral("language"), QStringLiteral("fr")},
                        {QStringLiteral("summary"), QStringLiteral("Le client demande un devis.")},
                        {QStringLiteral("action_required"), actionRequired},
                        {QStringLiteral("suggested_action"), action}};
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// Mail as a script: a selection (or the error reading it throws), accounts, and what was asked of it.
class ScriptedMail final : public MailIntegrationService
{
public:
    QList<MailAccountInfo> listAccounts() override
    {
        // Rethrowing does not clear the pointer: the error comes back at each call until the test
        // resets it.
        if (accountsError)
            std::rethrow_exception(accountsError);
        return accounts;
    }
    MailMessageSnapshot readSelectedMessage(int maxBodyCharacters) override
    {
        // Recorded ahead of the possible throw, so a failed read is counted too.
        lastMaxBody = maxBodyCharacters;
        ++reads;
        if (selectionError)
            std::rethrow_exception(selectionError);
        return selected;
    }
    void moveMessage(const MailMessageSnapshot& message, const QString& toMailbox) override
    {
        // Throws before recording, so `moves` lists the successful moves alone; createReplyDraft()
        // treats `drafts` the same way.
        if (moveError)
            std::rethrow_exception(moveError);
        moves.append({message.messageID, toMailbox});
    }
    void createReplyDraft(const MailMessageSnapshot& to, const QString& body, bool replyAll) override
    {
        if (draftError)
            std::rethrow_exception(draftError);
        drafts.append({to.messageID, body, replyAll});
    }

    struct Draft
    {
        QString messageID;
        QString body;
        bool replyAll = false;
    };

    MailMessageSnapshot selected;
    QList<MailAccountInfo> accounts;
    std::exception_ptr selectionError;
    std::exception_ptr accountsError;
    std::exception_ptr moveError;
    std::exception_ptr draftError;
    int reads = 0;
    int lastMaxBody = 0;
    QList<std::pair<QString, QString>> moves;
    QList<Draft> drafts;
};

// Each call draws a new id, so two categories of the same name still differ.
inline MailCategory category(const QString& name, const QString& symbol, bool active = true)
{
    MailCategory c;
    c.id = QUuid::createUuid();
    c.name = name;
    c.symbol = symbol;
    c.details = QStringLiteral("Messages de type ") + name;
    c.isActive = active;
    return c;
}

// Holds no random value, so a test can compare the model's message with a fresh message().
inline MailMessageSnapshot message(const QString& subject = QStringLiteral("Demande de devis"))
{
    MailMessageSnapshot m;
    m.messageID = QStringLiteral("m1@client.example");
    m.subject = subject;
    m.sender = QStringLiteral("Anne Roy <anne@client.example>");
    m.accountName = QStringLiteral("Travail");
    m.mailboxName = QStringLiteral("INBOX");
    m.body = QStringLiteral("Bonjour, pouvez-vous m'envoyer un devis ?");
    return m;
}

// In-memory defaults holding two active categories and one switched off, as the user's settings
// would.
inline std::unique_ptr<InMemoryDefaults> defaultsWithCategories()
{
    auto defaults = std::make_unique<InMemoryDefaults>();
    const QList<MailCategory> categories{
        category(QStringLiteral("Factures"), QStringLiteral("doc")),
        category(QStringLiteral("Réunions"), QStringLiteral("calendar")),
        category(QStringLiteral("Archives"), QStringLiteral("archivebox"), false)};
    // Stored as JSON text under the key the preferences read, so this has to happen before a
    // PreferencesStore is built on these defaults.
    defaults->setValue(QStringLiteral("categories"),
                       QJsonDocument(Json::toArray(categories)).toJson(QJsonDocument::Compact));
    return defaults;
}

// The services behind one assistant context, all in memory.
struct Services
{
    Services()
        : defaults(defaultsWithCategories()), preferences(std::make_unique<PreferencesStore>(*defaults)),
          ai({provider}, SecretWorker::make(std::make_shared<InMemorySecretStore>())), classifier(ai),
          replies(ai)
    {
        // Blocks until the key is stored, so the first request of a test finds it.
        Testing::await(ai.saveKeyAsync(QStringLiteral("sk-test"), AIProviderKind::anthropic));
        preferences->ai()->setDefaultProvider(AIProviderKind::anthropic);
        mail->selected = message();
        MailAccountInfo travail;
        travail.name = QStringLiteral("Travail");
        travail.type = QStringLiteral("imap");
        travail.isEnabled = true;
        // Chosen for the filing rules: the message's own folder, trash and drafts must drop out,
        // two paths end in "Factures", and "reunions" lacks the accent of its category.
        travail.mailboxes = {
            QStringLiteral("INBOX"),     QStringLiteral("Factures"),   QStringLiteral("Clients/Factures"),
            QStringLiteral("Corbeille"), QStringLiteral("Brouillons"), QStringLiteral("reunions")};
        mail->accounts = {travail};
    }

    AssistantContext context() const
    {
        AssistantContext c;
        c.owner = owner.get();
        c.mail = mail.get();
        c.classifier = &classifier;
        c.replies = &replies;
        c.preferences = preferences.get();
        return c;
    }

    // Members are initialized in this order, not in that of the constructor's list: `provider`
    // must exist before `ai`, `defaults` before `preferences`, and `ai` before the two services
    // built on it.
    std::unique_ptr<QObject> owner = std::make_unique<QObject>();
    std::shared_ptr<HeldProvider> provider = std::make_shared<HeldProvider>();
    std::shared_ptr<ScriptedMail> mail = std::make_shared<ScriptedMail>();
    std::unique_ptr<InMemoryDefaults> defaults;
    std::unique_ptr<PreferencesStore> preferences;
    AIService ai;
    MailClassificationService classifier;
    ReplyService replies;
};

} // namespace AssistantFixtures
