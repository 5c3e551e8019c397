#pragma once

#include "App/AppState.h"
#include "App/AppUpdater.h"
#include "Core/AI/AnthropicProvider.h"
#include "Core/AI/ClassificationBench.h"
#include "Core/Mail/AppleScriptCleanupService.h"
#include "Core/Mail/AppleScriptReadingService.h"
#include "Core/Mail/MailAutomationService.h"
#include "Core/Mail/Reading/StoreFixture.h"
#include "Core/Persistence/AnalysisCache.h"
#include "Core/Persistence/PreferencesStore.h"
#include "Features/Cleanup/CleanupModel.h"
#include "Features/Flow/AnalysisModel.h"
#include "Features/Flow/FlowModel.h"
#include "Features/Flow/FlowReplies.h"
#include "Features/Flow/FlowSources.h"
#include "Features/Flow/MailReadModel.h"
#include "Platform/MailStandIn/StandInScriptHost.h"
#include "support/AwaitTask.h"
#include "support/FlakySecretStore.h"
#include "support/HeldTransport.h"
#include "support/VendorAnswers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>

// The application state over a Mail stand-in store with three messages in its inbox, a key store
// that can be made to fail and a vendor that answers as a triage model and a writer do, for the tests
// of the state.
namespace AppStateTesting {

using namespace Corvelle;

inline const QString kAccount = QStringLiteral("Travail");
inline const QString kInbox = QStringLiteral("INBOX");
inline const QString kDrafts = QStringLiteral("Brouillons");
inline const QString kSecretMarker = QStringLiteral("apikey.");

// The framed message's subject, read back from a vendor request.
inline QString subjectOf(const HTTPRequest& request)
{
    const QJsonObject o = QJsonDocument::fromJson(request.body).object();
    const QString content = o.value(QStringLiteral("messages"))[0][QStringLiteral("content")].toString();
    const qsizetype at = content.indexOf(QStringLiteral("Objet : "));
    if (at < 0)
        return {};
    const qsizetype end = content.indexOf(QLatin1Char('\n'), at);
    return content.mid(at + 8, end < 0 ? -1 : end - at - 8);
}

inline QString systemOf(const HTTPRequest& request)
{
    return QJsonDocument::fromJson(request.body).object().value(QStringLiteral("system")).toString();
}

inline QString analysisText(const QString& subject)
{
    VendorAnswers::Analysis analysis;
    analysis.reason = QStringLiteral("Le client attend.");
    analysis.summary = QStringLiteral("Résumé de ") + subject;
    return VendorAnswers::analysisText(analysis);
}

// An Anthropic answer. A triage analysis request (at most 4096 output tokens, where a reply may take
// 8192) gets an analysis that asks for a reply and whose summary names the subject. A reply names the
// subject it answers, padded with white space; a subject holding "blank" gets an answer of white space
// only, one holding "panne" a 503.
inline HTTPResult answer(const HTTPRequest& request)
{
    HTTPResult result;
    const QString subject = subjectOf(request);
    if (subject.contains(QStringLiteral("panne"))) {
        result.response.statusCode = 503;
        return result;
    }
    const bool analysis =
        QJsonDocument::fromJson(request.body).object().value(QStringLiteral("max_tokens")).toInt() == 4096;
    const QString text = analysis ? analysisText(subject)
                         : subject.contains(QStringLiteral("blank"))
                             ? QStringLiteral(" \n\t ")
                             : QStringLiteral("\n  Bonjour, réponse à %1.\nClaire  \n").arg(subject);
    result.response.statusCode = 200;
    result.body = VendorAnswers::anthropic(text);
    return result;
}

inline QString replyText(const QString& subject)
{
    return QStringLiteral("Bonjour, réponse à %1.\nClaire").arg(subject);
}

inline FlowAnalysis replyAnalysis()
{
    FlowAnalysis a;
    a.nature = MailNature::clientRequest;
    a.action = ExpectedAction::reply;
    a.urgency = Urgency::today;
    a.reason = {QStringLiteral("Le client attend."), QString()};
    a.summary = QStringLiteral("Une demande.");
    return a;
}

using Kind = ReplyProposal::Status::Kind;

// A real message read from Mail and analysed, whose Message-ID is unknown: the draft service refuses
// its draft before anything reaches Mail.
inline WorkItem realMessageWithoutID()
{
    WorkItem w;
    w.id = QStringLiteral("mail:Travail|INBOX|sans-identifiant");
    w.isReal = true;
    w.account = kAccount;
    w.folder = kInbox;
    w.senderName = QStringLiteral("Claire");
    w.senderAddress = QStringLiteral("claire@client.example");
    w.subject = QStringLiteral("Devis toiture");
    w.body = QStringLiteral("Bonjour, pouvez-vous me faire un devis ?");
    w.action = ExpectedAction::reply;
    w.urgency = Urgency::today;
    w.processing = ProcessingStatus::analysed();
    return w;
}

// Validates a reply to that message and returns the proposal's status. Its text is given here in
// place of the draft service's: the drafting hook is replaced, so no key store or vendor is asked.
// With the state's draft creator wired the draft service refuses the message; without one the flow
// fails the proposal with "création de brouillon indisponible".
inline ReplyProposal::Status validatedReplyWithoutMessageID(FlowModel& flow)
{
    const WorkItem item = realMessageWithoutID();
    flow.replies()->setOnRealProposals(nullptr, [](const QStringList&, ReplyIntent, quint64) {});
    flow.setItems({item});
    flow.replies()->prepare(flow.items(), ReplyIntent::acknowledge);
    flow.replies()->fillProposal(flow.replies()->currentBatch(), item.id, QStringLiteral("Bien reçu."));
    flow.replies()->validateCurrent();
    return flow.replies()->proposals().value(0).status;
}

inline const QString kMissingMessageID =
    QStringLiteral("message sans identifiant : impossible de le retrouver dans Mail");

class Harness
{
protected:
    std::unique_ptr<Fixture::Store> m_store;
    QTemporaryDir m_cacheDir;
    std::unique_ptr<InMemoryDefaults> m_defaults;
    std::shared_ptr<Testing::FlakySecretStore> m_secrets;
    std::shared_ptr<HeldTransport> m_vendor;
    std::unique_ptr<AppState> m_state;

    std::unique_ptr<AppState> makeTestState()
    {
        QList<std::shared_ptr<const AIProvider>> providers{
            std::make_shared<AnthropicProvider>(m_vendor, QUrl(QStringLiteral("https://vendor.invalid/")))};
        AIService ai(providers, SecretWorker::make(m_secrets));
        auto host = std::make_shared<MailStandIn::StandInScriptHost>(m_store->store().root());
        host->setPause([](int) {});
        const OsascriptRunner runner(QStringLiteral(CORVELLE_OSASCRIPT));
        auto cache = std::make_unique<AnalysisCache>(m_cacheDir.path(), ai.keyStore());
        return std::make_unique<AppState>(ai, std::make_shared<MailAutomationService>(host),
                                          std::make_shared<AppleScriptCleanupService>(runner),
                                          std::make_shared<AppleScriptReadingService>(runner),
                                          std::make_unique<PreferencesStore>(*m_defaults), std::move(cache));
    }

    void addMessage(const QString& subject, const QString& messageId, qint64 age)
    {
        m_store->store().addMessage(kAccount, kInbox,
                                    Fixture::received(Fixture::message(subject, messageId), age));
    }

    // Reads the inbox through the state's reading service into the flow, and gives every item an
    // analysis that asks for a reply. Returns the item ids by subject.
    QHash<QString, QString> readInbox()
    {
        const QList<ReadMessage> messages = Testing::await(
            m_state->flowContext().reader->recentMessages(kAccount, kInbox, 50, 8000, {}, std::stop_token{}));
        FlowModel& flow = m_state->flowModel();
        if (!flow.sources()->useMail(kAccount, kInbox, messages, QDateTime::currentDateTime()))
            return {};
        QHash<QString, QString> ids;
        for (const WorkItem& item : flow.items()) {
            flow.apply(replyAnalysis(), item.id, item.contentHash);
            ids.insert(item.subject, item.id);
        }
        return ids;
    }

    QList<WorkItem> itemsOf(const QStringList& ids) const
    {
        QList<WorkItem> out;
        for (const WorkItem& item : m_state->flowModel().items()) {
            if (ids.contains(item.id))
                out.append(item);
        }
        return out;
    }

    std::optional<ReplyProposal> proposalOf(const QString& id) const
    {
        for (const ReplyProposal& p : m_state->flowModel().replies()->proposals()) {
            if (p.id == id)
                return p;
        }
        return std::nullopt;
    }

    bool nothingGenerating() const
    {
        for (const ReplyProposal& p : m_state->flowModel().replies()->proposals()) {
            if (p.status.is(Kind::generating))
                return false;
        }
        return true;
    }

    void saveKey()
    {
        m_secrets->save(QStringLiteral("sk-test"), kSecretMarker + QStringLiteral("anthropic"));
    }

    int draftsInStore() { return int(m_store->store().messages(kAccount, kDrafts).size()); }

    void setUp()
    {
        MailStandIn::AccountRecord account = Fixture::accountNamed(kAccount);
        account.draftsFolder = kDrafts;
        account.trashFolder = QStringLiteral("Corbeille");
        m_store = std::make_unique<Fixture::Store>(QList<MailStandIn::AccountRecord>{account});
        m_store->store().createFolder(kAccount, kDrafts);
        m_store->store().createFolder(kAccount, account.trashFolder);
        m_store->store().createFolder(kAccount, kInbox);
        addMessage(QStringLiteral("Devis cuisine"), QStringLiteral("m1@client.example"), 3000);
        addMessage(QStringLiteral("Facture mars"), QStringLiteral("m2@client.example"), 2000);
        addMessage(QStringLiteral("Rendez-vous"), QStringLiteral("m3@client.example"), 1000);
        m_defaults = std::make_unique<InMemoryDefaults>();
        m_secrets = std::make_shared<Testing::FlakySecretStore>();
        m_vendor = std::make_shared<HeldTransport>(answer);
        m_vendor->holding = false;
        m_state = makeTestState();
    }

    void tearDown()
    {
        m_state.reset();
        m_store.reset();
    }
};

} // namespace AppStateTesting
