#pragma once

#include "Core/AI/AIProviderKind.h"
#include "Core/AI/EmailPrompt.h"
#include "Core/Mail/MailTypes.h"
#include "Core/Models/FlowRecords.h"
#include "Core/Models/WorkItem.h"
#include "Core/Support/OperationSlot.h"
#include "Features/Flow/FlowContext.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>

namespace Corvelle {

class ReplyService;

// Writes the texts of the flow's reply proposals for messages read from Mail, with the provider and
// model of the writing task, and creates the reply draft in Mail when the user validates a proposal.
// The application state owns one instance and reaches it through the flow model's two reply hooks.
//
// Threading: main thread only. generate() returns at once; its task runs on the main thread, leaves
// it only while a key is resolved and the model answers, and hands each text back through
// FlowReplies::fillProposal / failProposal with the batch serial it was given. One request of a batch
// is in flight at a time. A run ends as soon as its batch is no longer open (FlowReplies::batchToken:
// the review closed, a new batch replaced it, or the flow model went): its request in flight is
// aborted and no further request is sent, since every answer would be thrown away.
//
// Lifetime: the drafting run is the one operation of the service's slot: a new generate() stops the
// run before it, and destroying the service stops its requests in flight (the run ends as cancelled
// and reports nothing). A running task keeps its own copy of the context, of the reply service and of
// the settings it started with, and checks the context's owner and its ticket after every suspension.
class DraftService
{
public:
    DraftService() = default;
    ~DraftService() = default;

    DraftService(const DraftService&) = delete;
    DraftService& operator=(const DraftService&) = delete;

    // Drafts the replies of the items `ids` (in that order) for the batch `batch` of the flow model.
    // With no writing model or no key for the writing provider, every proposal fails with
    // noWritingSetupMessage() and nothing is sent; a key store that fails (locked, no answer within
    // its time limit) fails them with its own text. The key is looked up on the key store's thread:
    // the answer comes at once with a store that never blocks.
    void generate(const FlowContext& ctx, const QStringList& ids, ReplyIntent intent, quint64 batch);

    // Creates the reply draft of a validated proposal in Mail. Throws MailError: script(-1, …) when the
    // item has no Message-ID (nothing reaches Mail), otherwise the Mail operation's errors unchanged.
    void create(const FlowContext& ctx, const ReplyProposal& proposal, const WorkItem& item);

    // The drafting instructions: the trimmed custom text (when not blank), a line feed, then the
    // intent's objective line; `slots` only for proposeSlots.
    static QString instructions(ReplyIntent intent, const QString& slots, const QString& custom);
    // The objective line the model is given for an intent (sent as it stands, never translated).
    static QString objective(ReplyIntent intent, const QString& slots);
    // The item as the rest of the system sees a message: sender, account, folder, body, reply-to.
    static MailMessageSnapshot snapshot(const WorkItem& item);

    // "Aucune clé ou aucun modèle pour la rédaction. Paramètres › IA."
    static QString noWritingSetupMessage();
    // "message sans identifiant : impossible de le retrouver dans Mail"
    static QString missingMessageIDMessage();

    // True while the drafting run has not ended.
    bool isDrafting() const;

private:
    struct Setup
    {
        AIProviderKind provider = AIProviderKind::anthropic;
        QString model;
        ReplyTone tone = ReplyTone::professional;
        QString instructions;
    };

    // Looks the key up, then runs the batch.
    static QCoro::Task<void> runWithKey(FlowContext ctx, ReplyService replies, Setup setup, QStringList ids,
                                        quint64 batch, OperationSlot::Ticket ticket);
    static QCoro::Task<void> run(FlowContext ctx, ReplyService replies, Setup setup, QStringList ids,
                                 quint64 batch, OperationSlot::Ticket ticket);

    // The drafting run; stopped when the service goes, so no request outlives it.
    OperationSlot m_drafting;
};

} // namespace Corvelle
