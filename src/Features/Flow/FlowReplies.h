#pragma once

#include "Core/Models/FlowRecords.h"
#include "Core/Models/WorkItem.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <stop_token>

namespace Corvelle {

class FlowModel;

// The flow's reply batches and their review: the batch prepared from ticked items (a proposal per
// item, or the reason it was left out), the texts the draft service writes for real items, and the
// review that validates (creating the Mail draft of a real item), skips and moves between proposals.
// A part of FlowModel (flow->replies()).
//
// Every batch has its own serial: texts that the draft service writes for an earlier batch, still
// coming after a new batch was prepared, are told apart by it and dropped. Destroying the flow model
// stops endToken(), so no drafting request outlives the model its texts were meant for.
//
// Notifications: each change signal only on a real change; an in-place change of one proposal emits
// proposalsChanged() once per operation.
class FlowReplies : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int reviewIndex READ reviewIndex NOTIFY reviewIndexChanged)
    Q_PROPERTY(bool isReviewing READ isReviewing WRITE setReviewing NOTIFY isReviewingChanged)
    Q_PROPERTY(
        QString validatedSlots READ validatedSlots WRITE setValidatedSlots NOTIFY validatedSlotsChanged)
    Q_PROPERTY(
        Corvelle::ReplyIntent batchIntent READ batchIntent WRITE setBatchIntent NOTIFY batchIntentChanged)

public:
    // Receives, once per prepared batch, the ids of the real items waiting for a text written by the
    // model (in batch order), the batch's intent and the batch's serial. The answers come back through
    // fillProposal / failProposal with that serial.
    using RealProposalsHook = std::function<void(const QStringList& ids, ReplyIntent intent, quint64 batch)>;
    // Creates the Mail reply draft of a validated proposal of a real item; throws an Error on failure.
    using DraftCreator = std::function<void(const ReplyProposal& proposal, const WorkItem& item)>;

    // The counts the review sheet shows.
    struct ReviewSummary
    {
        int validated = 0;
        int skipped = 0;
        int failed = 0;
        int remaining = 0; // generating or toReview
        int excluded = 0;

        bool operator==(const ReviewSummary&) const = default;
    };

    // No batch, review closed, no hooks.
    explicit FlowReplies(FlowModel& flow);
    ~FlowReplies() override;

    const QList<ReplyProposal>& proposals() const { return m_proposals; }
    const QList<BatchExclusion>& exclusions() const { return m_exclusions; }
    int reviewIndex() const { return m_reviewIndex; }
    bool isReviewing() const { return m_isReviewing; }
    // The review sheet closes the review with setReviewing(false); the lists stay until the next batch.
    void setReviewing(bool reviewing);
    const QString& validatedSlots() const { return m_validatedSlots; }
    void setValidatedSlots(const QString& slots);
    ReplyIntent batchIntent() const { return m_batchIntent; }
    void setBatchIntent(ReplyIntent intent);

    // --- hooks to the draft service (not observed). Each hook is bound to a context object, as a
    // connection is: once the context is destroyed the hook counts as absent. A null context binds
    // the hook for as long as it is set; an empty function removes it.
    void setOnRealProposals(QObject* context, RealProposalsHook hook);
    void setRealDraftCreator(QObject* context, DraftCreator creator);

    // --- reply batches
    // Builds a batch from the items (in id order) and opens the review; ignored while it is open.
    void prepare(const QList<WorkItem>& items, ReplyIntent intent);
    void prepareReply(const QString& id, ReplyIntent intent);
    // The serial of the current batch; a new batch gets a new serial.
    quint64 currentBatch() const { return m_batchSerial; }
    // Stopped when the flow model goes: the token drafting requests listen to.
    std::stop_token endToken() const { return m_end.get_token(); }
    // A text or failure from the draft service for the batch `batch`: acts on the first proposal with
    // that id that is still generating in the current batch; dropped for any other batch.
    void fillProposal(quint64 batch, const QString& id, const QString& text);
    void failProposal(quint64 batch, const QString& id, const QString& reason);
    // True when no item has the proposal's id or its thread version differs from the proposal's.
    bool isStale(const ReplyProposal& proposal) const;
    // Drops the batch's proposals and exclusions; the review stays as it is.
    void clearBatch();
    // A new message arrived in the conversation of the item `id`: its proposals are to be reviewed again.
    void conversationMoved(const QString& id);

    // --- review loop
    std::optional<ReplyProposal> currentProposal() const;
    ReviewSummary reviewSummary() const;
    void updateCurrentText(const QString& text);
    // Validates a current proposal that is toReview, not stale, free of a bracketed placeholder and
    // not blank. A failed draft creation marks the proposal failed (its text kept) with the error's text.
    void validateCurrent();
    void skipCurrent();
    void goTo(int index);

    // "[…]" on one line: an unfilled placeholder that blocks validation.
    static bool hasPlaceholder(const QString& text);

Q_SIGNALS:
    void proposalsChanged();
    void exclusionsChanged();
    void reviewIndexChanged();
    void isReviewingChanged();
    void validatedSlotsChanged();
    void batchIntentChanged();

private:
    void setProposals(QList<ReplyProposal> proposals);
    void setExclusions(QList<BatchExclusion> exclusions);
    void setReviewIndex(int index);
    void advance();

    FlowModel& m_flow;
    QList<ReplyProposal> m_proposals;
    QList<BatchExclusion> m_exclusions;
    int m_reviewIndex = 0;
    bool m_isReviewing = false;
    QString m_validatedSlots;
    ReplyIntent m_batchIntent = ReplyIntent::acknowledge;

    // A hook and the context it is bound to.
    template <typename Function> struct Bound
    {
        Function function;
        bool bound = false; // set with a context: absent once that context is gone
        QPointer<QObject> context;

        void set(QObject* owner, Function f)
        {
            function = std::move(f);
            bound = owner != nullptr;
            context = owner;
        }
        bool present() const { return function && (!bound || context); }
    };

    Bound<RealProposalsHook> m_onRealProposals;
    Bound<DraftCreator> m_realDraftCreator;

    // The serial of the current batch; 0 before the first one.
    quint64 m_batchSerial = 0;
    // Stopped by the destructor.
    std::stop_source m_end;
};

} // namespace Corvelle
