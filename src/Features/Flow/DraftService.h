#pragma once

#include "Core/AI/AIProviderKind.h"
#include "Core/AI/EmailPrompt.h"
#include "Core/Mail/MailTypes.h"
#include "Core/Models/FlowRecords.h"
#include "Core/Models/WorkItem.h"
#include "Features/Flow/FlowContext.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>
#include <stop_token>

namespace Corvelle {

class ReplyService;

// Writes the texts of the flow's reply proposals for messages read from Mail, with the provider and
// model of the writing task, and creates the reply draft in Mail when the user validates a proposal.
// The application state owns one instance and reaches it through the flow model's two reply hooks.
//
// Threading: main thread only. generate() returns at once; its task runs on the main thread, leaves
// it only while a key is resolved and the model answers, and hands each text back through
// FlowReplies::fillProposal / failProposal with the batch serial it was given: the flow drops the
// texts of a batch that is no longer the current one. One request of a run is in flight at a time.
// A new generate() does not stop a run still going (its batch was closed before the new one could
// be prepared): both go on, one id at a time each, until their ids are done.
//
// Lifetime: a running task keeps its own copy of the context, of the reply service and of the
// settings it started with, and checks the context's owner after every suspension. Destroying the
// flow model or the service aborts the requests in flight and ends every run without a report.
class DraftService
{
public:
    DraftService() = default;
    ~DraftService();

    DraftService(const DraftService&) = delete;
    DraftService& operator=(const DraftService&) = delete;

    // Drafts the replies of the items `ids` (in that order) for the batch `batch` of the flow model.
    // With no writing model or no key for the writing provider, every proposal fails with "Aucune clé
    // ou aucun modèle pour la rédaction. Paramètres › IA." and nothing is sent; a key store that fails
    // (locked, no answer within its time limit) fails them with its own text. The key is looked up on
    // the key store's thread.
    void generate(const FlowContext& ctx, const QStringList& ids, ReplyIntent intent, quint64 batch);

    // Creates the reply draft of a validated proposal in Mail. Throws MailError: script(-1, "message sans
    // identifiant : impossible de le retrouver dans Mail") when the item has no Message-ID (nothing
    // reaches Mail), otherwise the Mail operation's errors unchanged.
    void create(const FlowContext& ctx, const ReplyProposal& proposal, const WorkItem& item);

    // The drafting instructions: the trimmed custom text (when not blank), a line feed, then the
    // intent's objective line (sent as it stands, never translated); `slots` only for proposeSlots.
    static QString instructions(ReplyIntent intent, const QString& slots, const QString& custom);
    // The item as the rest of the system sees a message: sender, account, folder, body, reply-to.
    static MailMessageSnapshot snapshot(const WorkItem& item);

private:
    struct Setup
    {
        AIProviderKind provider = AIProviderKind::anthropic;
        QString model;
        ReplyTone tone = ReplyTone::professional;
        QString instructions;
    };

    // Looks the key up, then runs the batch. `serviceEnd` stops when the service goes, `flowEnd` when
    // the flow model goes.
    static QCoro::Task<void> runWithKey(FlowContext ctx, ReplyService replies, Setup setup, QStringList ids,
                                        quint64 batch, std::stop_token serviceEnd, std::stop_token flowEnd);
    static QCoro::Task<void> run(FlowContext ctx, ReplyService replies, Setup setup, QStringList ids,
                                 quint64 batch, std::stop_token stop);

    // Stopped when the service goes; a run keeps a token of it, which outlives the service.
    std::stop_source m_end;
};

} // namespace Corvelle
