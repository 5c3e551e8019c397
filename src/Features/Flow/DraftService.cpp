#include "Features/Flow/DraftService.h"

#include "Core/AI/AIService.h"
#include "Core/Mail/ReplyService.h"
#include "Core/Persistence/AISettingsStore.h"
#include "Core/Persistence/PreferencesStore.h"
#include "Core/Support/Errors.h"
#include "Core/Support/Text.h"
#include "Features/Flow/FlowModel.h"

#include <QCoreApplication>
#include <QPointer>
#include <QScopeGuard>

namespace Corvelle {

DraftService::~DraftService()
{
    m_stop.request_stop();
}

QString DraftService::noWritingSetupMessage()
{
    return QCoreApplication::translate("DraftService",
                                       "Aucune clé ou aucun modèle pour la rédaction. Paramètres › IA.");
}

QString DraftService::missingMessageIDMessage()
{
    return QCoreApplication::translate("DraftService",
                                       "message sans identifiant : impossible de le retrouver dans Mail");
}

QString DraftService::objective(ReplyIntent intent, const QString& slots)
{
    switch (intent) {
    case ReplyIntent::acknowledge:
        return QStringLiteral("Objectif : accuser réception et indiquer que la demande est prise en compte.");
    case ReplyIntent::requestDocument:
        return QStringLiteral(
            "Objectif : demander poliment la pièce ou l'information manquante citée dans l'email.");
    case ReplyIntent::proposeSlots: {
        const QString trimmed = Text::trimWhitespaceAndNewlines(slots);
        if (trimmed.isEmpty())
            return QStringLiteral(
                "Objectif : proposer un rendez-vous ; laisse un repère [créneaux à préciser].");
        return QStringLiteral("Objectif : proposer uniquement ces créneaux : ") + trimmed + QLatin1Char('.');
    }
    case ReplyIntent::followUp:
        return QStringLiteral("Objectif : relancer poliment sur la demande en attente.");
    }
    return {};
}

QString DraftService::instructions(ReplyIntent intent, const QString& slots, const QString& custom)
{
    const QString line = objective(intent, slots);
    const QString trimmed = Text::trimWhitespaceAndNewlines(custom);
    if (trimmed.isEmpty())
        return line;
    return trimmed + QLatin1Char('\n') + line;
}

MailMessageSnapshot DraftService::snapshot(const WorkItem& item)
{
    MailMessageSnapshot s;
    s.messageID = item.mailMessageID;
    s.subject = item.subject;
    s.sender = item.sender();
    s.accountName = item.account;
    s.mailboxName = item.folder;
    s.body = item.body;
    s.bodyWasTruncated = false;
    s.selectedCount = 1;
    s.replyTo = item.replyTo;
    return s;
}

bool DraftService::isDrafting() const
{
    return m_lastTask && !m_lastTask->isReady();
}

void DraftService::generate(const FlowContext& ctx, const QStringList& ids, ReplyIntent intent, quint64 batch)
{
    if (!ctx.isAlive() || !ctx.flowModel || !ctx.preferences || !ctx.ai)
        return;
    FlowModel& flow = *ctx.flowModel;
    const std::optional<AISettingsStore::TaskModel> chosen =
        ctx.preferences->ai()->chosen(AISettingsStore::Task::writing);
    if (!chosen) {
        const QString reason = noWritingSetupMessage();
        for (const QString& id : ids)
            flow.failProposal(batch, id, reason);
        return;
    }

    // Everything the requests need is taken now: later changes of the slots or of the writing
    // instructions do not reach the requests still to come.
    Setup setup;
    const AISettingsStore& settings = *ctx.preferences->ai();
    setup.provider = chosen->provider;
    setup.model = chosen->model;
    setup.tone = settings.defaultTone();
    setup.instructions = instructions(intent, flow.validatedSlots(), settings.writingInstructions());
    // The previous task is not cancelled: it runs on to its end, detached from its handle.
    m_lastTask.emplace(
        runWithKey(ctx, ReplyService(*ctx.ai), std::move(setup), ids, batch, m_stop.get_token()));
}

QCoro::Task<void> DraftService::runWithKey(FlowContext ctx, ReplyService replies, Setup setup,
                                           QStringList ids, quint64 batch, std::stop_token stop)
{
    // The key store is asked on its own thread, within its time limit. Without a key every proposal
    // fails with the set-up text; a key store that fails is said in its own words. No vendor is asked.
    std::optional<QString> failure;
    try {
        if (!co_await ctx.ai->hasKeyAsync(setup.provider))
            failure = noWritingSetupMessage();
    } catch (const std::exception& error) {
        failure = describe(error);
    }
    if (!ctx.isAlive() || stop.stop_requested())
        co_return;
    if (failure) {
        for (const QString& id : ids)
            ctx.flowModel->failProposal(batch, id, *failure);
        co_return;
    }
    co_await run(std::move(ctx), std::move(replies), std::move(setup), std::move(ids), batch,
                 std::move(stop));
}

QCoro::Task<void> DraftService::run(FlowContext ctx, ReplyService replies, Setup setup, QStringList ids,
                                    quint64 batch, std::stop_token serviceStop)
{
    // The run's own stop: the service going, or its batch closing. Every request listens to it.
    std::stop_source own;
    std::stop_callback onServiceStop(serviceStop, [&own] { own.request_stop(); });
    const std::stop_token stop = own.get_token();
    const QPointer<FlowModel> flow(ctx.flowModel);
    const QMetaObject::Connection watch =
        QObject::connect(flow, &FlowModel::isReviewingChanged, flow, [flow, batch, &own] {
            if (!flow->isBatchOpen(batch))
                own.request_stop();
        });
    // Ends the watch whichever way the run ends; the flow model may be gone by then.
    const auto unwatch = qScopeGuard([watch] { QObject::disconnect(watch); });

    for (const QString& id : ids) {
        if (!ctx.isAlive() || stop.stop_requested() || !flow || !flow->isBatchOpen(batch))
            co_return;
        const QList<WorkItem>& items = ctx.flowModel->items();
        const auto found =
            std::find_if(items.cbegin(), items.cend(), [&id](const WorkItem& item) { return item.id == id; });
        // An item that left the flow before its turn keeps its proposal generating.
        if (found == items.cend())
            continue;
        const MailMessageSnapshot message = snapshot(*found);

        std::optional<QString> text;
        std::optional<QString> failure;
        try {
            const AIResponse response = co_await replies.draftReply(message, setup.tone, setup.instructions,
                                                                    setup.provider, setup.model, stop);
            text = Text::trimWhitespaceAndNewlines(response.text);
        } catch (const Cancelled&) {
            co_return;
        } catch (const std::exception& error) {
            failure = describe(error);
        }
        // The state, and with it the flow model, may be gone by now.
        if (!ctx.isAlive() || stop.stop_requested())
            co_return;
        if (text)
            ctx.flowModel->fillProposal(batch, id, *text);
        else
            ctx.flowModel->failProposal(batch, id, *failure);
    }
}

void DraftService::create(const FlowContext& ctx, const ReplyProposal& proposal, const WorkItem& item)
{
    if (item.mailMessageID.isEmpty())
        throw MailError::script(-1, missingMessageIDMessage());
    if (!ctx.isAlive() || !ctx.mail)
        throw MailError::script(
            -1, QCoreApplication::translate("Corvelle::FlowModel", "création de brouillon indisponible"));
    ctx.mail->createReplyDraft(snapshot(item), proposal.text, false);
}

} // namespace Corvelle
