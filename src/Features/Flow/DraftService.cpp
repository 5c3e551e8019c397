#include "Features/Flow/DraftService.h"

#include "Core/AI/AIService.h"
#include "Core/Mail/ReplyService.h"
#include "Core/Persistence/AISettingsStore.h"
#include "Core/Persistence/PreferencesStore.h"
#include "Core/Support/Errors.h"
#include "Core/Support/Text.h"
#include "Features/Flow/FlowModel.h"
#include "Features/Flow/FlowReplies.h"

#include <QCoreApplication>

namespace Corvelle {

namespace {

QString noWritingSetupMessage()
{
    return QCoreApplication::translate("DraftService",
                                       "Aucune clé ou aucun modèle pour la rédaction. Paramètres › IA.");
}

QString missingMessageIDMessage()
{
    return QCoreApplication::translate("DraftService",
                                       "message sans identifiant : impossible de le retrouver dans Mail");
}

// The objective line the model is given for an intent (sent as it stands, never translated).
QString objective(ReplyIntent intent, const QString& slots)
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

} // namespace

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
    s.mailID = item.mailID;
    return s;
}

DraftService::~DraftService()
{
    m_end.request_stop();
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
            flow.replies()->failProposal(batch, id, reason);
        return;
    }

    // Everything the requests need is taken now: later changes of the slots or of the writing
    // instructions do not reach the requests still to come.
    Setup setup;
    const AISettingsStore& settings = *ctx.preferences->ai();
    setup.provider = chosen->provider;
    setup.model = chosen->model;
    setup.tone = settings.defaultTone();
    setup.instructions =
        instructions(intent, flow.replies()->validatedSlots(), settings.writingInstructions());
    // A run still going, for a batch already closed, goes on to its end: the flow drops its texts.
    runWithKey(ctx, ReplyService(*ctx.ai), std::move(setup), ids, batch, m_end.get_token(),
               flow.replies()->endToken());
}

QCoro::Task<void> DraftService::runWithKey(FlowContext ctx, ReplyService replies, Setup setup,
                                           QStringList ids, quint64 batch, std::stop_token serviceEnd,
                                           std::stop_token flowEnd)
{
    // The run's stop: the service or the flow model going. Every request listens to it.
    std::stop_source own;
    std::stop_callback onServiceEnd(serviceEnd, [&own] { own.request_stop(); });
    std::stop_callback onFlowEnd(flowEnd, [&own] { own.request_stop(); });
    const std::stop_token stop = own.get_token();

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
            ctx.flowModel->replies()->failProposal(batch, id, *failure);
        co_return;
    }
    co_await run(std::move(ctx), std::move(replies), std::move(setup), std::move(ids), batch, stop);
}

QCoro::Task<void> DraftService::run(FlowContext ctx, ReplyService replies, Setup setup, QStringList ids,
                                    quint64 batch, std::stop_token stop)
{
    for (const QString& id : ids) {
        // Not stopped: the flow model, whose end stops the run, is still there.
        if (!ctx.isAlive() || stop.stop_requested())
            co_return;
        const int index = ctx.flowModel->indexOf(id);
        // An item that left the flow before its turn keeps its proposal generating.
        if (index < 0)
            continue;
        const MailMessageSnapshot message = snapshot(ctx.flowModel->items().at(index));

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
            ctx.flowModel->replies()->fillProposal(batch, id, *text);
        else
            ctx.flowModel->replies()->failProposal(batch, id, *failure);
    }
}

void DraftService::create(const FlowContext& ctx, const ReplyProposal& proposal, const WorkItem& item)
{
    if (item.mailMessageID.isEmpty())
        throw MailError::script(-1, missingMessageIDMessage());
    if (!ctx.isAlive() || !ctx.mail)
        throw MailError::script(
            -1, QCoreApplication::translate("Corvelle::FlowReplies", "création de brouillon indisponible"));
    ctx.mail->createReplyDraft(snapshot(item), proposal.text, false);
}

} // namespace Corvelle
