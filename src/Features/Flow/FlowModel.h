#pragma once

#include "Core/AI/FlowAnalysis.h"
#include "Core/Mail/ReadMessage.h"
#include "Core/Models/FlowRecords.h"
#include "Core/Models/PriorityLevel.h"
#include "Core/Models/WorkItem.h"
#include "Core/Models/WorkQueue.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringMatcher>
#include <array>
#include <functional>
#include <optional>

namespace Corvelle {

// The observable model of the triage flow: the work items of the current source (the demonstration
// mailbox or one Mail folder), the queue, filters and search of the message list, the ticked and
// focused items, the current batch of reply proposals with its review, and the items of the other
// source put aside. Nothing of it is saved.
//
// Threading: every member belongs to the main thread. Asynchronous work (drafting, analysis) comes
// back to the main thread and calls fillProposal / failProposal / apply / markAnalysisFailed, each of
// which looks the id up again and does nothing when the item or proposal is gone.
//
// Notifications: every observed property has a change signal that is emitted only when the stored
// value really changed (compared by value). An in-place change of one item or one proposal emits
// itemsChanged() / proposalsChanged() once per operation. Operations that take an id act on the first
// item with that id and do nothing when no item has it. No operation throws.
class FlowModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<Corvelle::WorkItem> items READ items WRITE setItems NOTIFY itemsChanged)
    Q_PROPERTY(Corvelle::WorkQueue queue READ queue WRITE setQueue NOTIFY queueChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(int reviewIndex READ reviewIndex NOTIFY reviewIndexChanged)
    Q_PROPERTY(bool isReviewing READ isReviewing WRITE setReviewing NOTIFY isReviewingChanged)
    Q_PROPERTY(
        QString validatedSlots READ validatedSlots WRITE setValidatedSlots NOTIFY validatedSlotsChanged)
    Q_PROPERTY(
        Corvelle::ReplyIntent batchIntent READ batchIntent WRITE setBatchIntent NOTIFY batchIntentChanged)

public:
    // The undo token of a move: the previous state of every item the move changed.
    using UndoToken = QHash<QString, WorkState>;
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

    struct MergeResult
    {
        QList<WorkItem> items;
        MergeReport report;
    };

    // Queue toProcess, no filter, empty search, nothing ticked or focused, no batch, no hooks, source demo.
    explicit FlowModel(QList<WorkItem> items, QObject* parent = nullptr);
    ~FlowModel() override;

    // --- stored, observed state
    const QList<WorkItem>& items() const { return m_items; }
    void setItems(QList<WorkItem> items);

    WorkQueue queue() const { return m_queue; }
    // The six filter setters store the value and then prune the selection, also when it did not change.
    void setQueue(WorkQueue queue);
    std::optional<MailNature> natureFilter() const { return m_natureFilter; }
    void setNatureFilter(std::optional<MailNature> nature);
    std::optional<ExpectedAction> actionFilter() const { return m_actionFilter; }
    void setActionFilter(std::optional<ExpectedAction> action);
    // Applies to filteredItems(true) only.
    std::optional<PriorityLevel> priorityFilter() const { return m_priorityFilter; }
    void setPriorityFilter(std::optional<PriorityLevel> level);
    std::optional<QString> dossierFilter() const { return m_dossierFilter; }
    void setDossierFilter(std::optional<QString> dossier);
    const QString& searchText() const { return m_searchText; }
    void setSearchText(const QString& text);

    const QSet<QString>& selection() const { return m_selection; }
    void setSelection(QSet<QString> ids);
    const std::optional<QString>& focusedID() const { return m_focusedID; }
    void setFocusedID(std::optional<QString> id);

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

    const FlowSource& source() const { return m_source; }
    const std::optional<MergeReport>& lastMerge() const { return m_lastMerge; }

    // --- side of the flow not shown (not observed)
    const std::optional<QList<WorkItem>>& parkedDemoItems() const { return m_parkedDemoItems; }
    const QList<WorkItem>& parkedMailItems() const { return m_parkedMailItems; }

    // --- hooks to the draft service (not observed). Each hook is bound to a context object, as a
    // connection is: once the context is destroyed the hook counts as absent. A null context binds
    // the hook for as long as it is set; an empty function removes it.
    void setOnRealProposals(QObject* context, RealProposalsHook hook);
    void setRealDraftCreator(QObject* context, DraftCreator creator);
    bool hasOnRealProposals() const;
    bool hasRealDraftCreator() const;

    // --- counts and lists
    // Items of the source that the queue contains, ignoring filters and search (all: every item).
    int countInQueue(WorkQueue queue) const;
    // Items of that nature in any state, ignoring queue, filters and search.
    int countOfNature(MailNature nature) const;
    // Among filteredItems(false): the items at that level; with no level, their number.
    int countAtLevel(std::optional<PriorityLevel> level) const;
    // Confirmed dossier names, or every candidate where none is confirmed; distinct, ascending.
    QStringList dossiers() const;
    // The items that pass the queue, nature, action, (when applyingPriority) level, search and
    // dossier filters, in the flow order. The list shows filteredItems(true); the priority bar counts
    // filteredItems(false).
    QList<WorkItem> filteredItems(bool applyingPriority) const;
    // True when the action, priority, dossier or nature filter is set, or the search text (untrimmed)
    // is not empty.
    bool hasFilters() const;
    // Case-, accent- and normalisation-insensitive containment of the trimmed search text in the
    // sender's name and address, the subject, the summary, the confirmed dossier or a candidate.
    bool matchesSearch(const WorkItem& item) const;
    // The ticked items of filteredItems(true), in that order.
    QList<WorkItem> checkedVisible() const;
    std::optional<WorkItem> focused() const;
    // Keeps ticked only the ids of filteredItems(true).
    void pruneSelection();
    void toggleSelection(const QString& id);

    // --- work states
    // Ids without an item and items already in the target state are left out of the token; an id
    // listed twice keeps the state recorded first. An empty token means no undo step.
    UndoToken move(const QStringList& ids, WorkState target);
    // Gives every listed item that still exists its recorded state back. No redo.
    void restore(const UndoToken& token);
    void setState(const QString& id, WorkState state);

    // --- corrections
    // Keeps the analysed urgency in urgencyCorrectedFrom while a correction is in force.
    void correctUrgency(const QString& id, Urgency urgency);
    // Only a name among the item's candidates.
    void confirmDossier(const QString& id, const QString& name);

    // --- analysis results
    // Writes the analysis into the item with this id and this content hash; false when there is none.
    bool apply(const FlowAnalysis& analysis, const QString& id, const QString& contentHash);
    void markAnalysisFailed(const QString& id, const QString& reason);

    // --- sources
    // Refused (false, nothing changes) while the review is open. Parks the demonstration items when
    // leaving the demonstration; merges the folder's earlier items with the read; publishes lastMerge.
    bool useMail(const QString& account, const QString& mailbox, const QList<ReadMessage>& messages,
                 const QDateTime& now);
    // Pure: merges the earlier items of a folder with a read. An unchanged item keeps everything but
    // its received label, which is computed again for the read's time.
    static MergeResult merge(const QList<WorkItem>& previous, const QList<ReadMessage>& messages,
                             const QDateTime& now);
    // Back to the demonstration (parking the Mail items); only from a Mail folder with the review closed.
    void useDemo();
    // Fresh demonstration items; only on the demonstration source.
    void resetDemo();
    // Demonstration tool: a new message in the item's conversation.
    void simulateNewMessage(const QString& id);
    // Nothing ticked or focused, no batch; queue toProcess and no nature filter.
    void clearTransientState();

    // --- reply batches
    // Builds a batch from the items (in id order) and opens the review; ignored while it is open.
    void prepare(const QList<WorkItem>& items, ReplyIntent intent);
    void prepareReply(const QString& id, ReplyIntent intent);
    // The serial of the current batch; a new batch gets a new serial.
    quint64 currentBatch() const { return m_batchSerial; }
    // True while the batch `batch` is the current one and its review is open: texts for it are
    // still wanted. Closing the review (which comes before any new batch) ends it.
    bool isBatchOpen(quint64 batch) const { return batch == m_batchSerial && m_isReviewing; }
    // A text or failure from the draft service for the batch `batch`: acts on the first proposal with
    // that id that is still generating in the current batch; dropped for any other batch.
    void fillProposal(quint64 batch, const QString& id, const QString& text);
    void failProposal(quint64 batch, const QString& id, const QString& reason);
    // True when no item has the proposal's id or its thread version differs from the proposal's.
    bool isStale(const ReplyProposal& proposal) const;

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
    void itemsChanged();
    void queueChanged();
    void natureFilterChanged();
    void actionFilterChanged();
    void priorityFilterChanged();
    void dossierFilterChanged();
    void searchTextChanged();
    void selectionChanged();
    void focusedIDChanged();
    void proposalsChanged();
    void exclusionsChanged();
    void reviewIndexChanged();
    void isReviewingChanged();
    void validatedSlotsChanged();
    void batchIntentChanged();
    void sourceChanged();
    void lastMergeChanged();

private:
    struct Derived;
    static Derived derive(const WorkItem& item);

    int indexOf(const QString& id) const;
    // Every change of an item goes through one of these two so the derived data stay right.
    void itemChangedAt(int index);
    // `knownChanged` skips the comparison with the current items when the caller knows they differ.
    void replaceItems(QList<WorkItem> items, bool knownChanged = false);
    void filtersChanged();
    void ensureDerived() const;
    const QList<int>& filteredIndices(bool applyingPriority) const;
    // Every filter but the level; `search` is null for an empty search.
    bool passesFilters(int index, const QStringMatcher* search) const;
    QString foldedQuery() const;

    void setProposals(QList<ReplyProposal> proposals);
    void setExclusions(QList<BatchExclusion> exclusions);
    void setReviewIndex(int index);
    void setSource(FlowSource source);
    void setLastMerge(std::optional<MergeReport> report);
    void advance();

    QList<WorkItem> m_items;
    WorkQueue m_queue = WorkQueue::toProcess;
    std::optional<MailNature> m_natureFilter;
    std::optional<ExpectedAction> m_actionFilter;
    std::optional<PriorityLevel> m_priorityFilter;
    std::optional<QString> m_dossierFilter;
    QString m_searchText;
    QSet<QString> m_selection;
    std::optional<QString> m_focusedID;
    QList<ReplyProposal> m_proposals;
    QList<BatchExclusion> m_exclusions;
    int m_reviewIndex = 0;
    bool m_isReviewing = false;
    QString m_validatedSlots;
    ReplyIntent m_batchIntent = ReplyIntent::acknowledge;
    FlowSource m_source;
    std::optional<MergeReport> m_lastMerge;
    std::optional<QList<WorkItem>> m_parkedDemoItems;
    QList<WorkItem> m_parkedMailItems;

    RealProposalsHook m_onRealProposals;
    bool m_onRealProposalsBound = false;
    QPointer<QObject> m_onRealProposalsContext;
    DraftCreator m_realDraftCreator;
    bool m_realDraftCreatorBound = false;
    QPointer<QObject> m_realDraftCreatorContext;
    quint64 m_batchSerial = 0;

    // Derived from the items and filters, computed when first asked for and dropped on change.
    mutable QList<Derived> m_derived;
    mutable bool m_derivedValid = false;
    mutable std::optional<QList<int>> m_filtered[2];
    mutable std::optional<std::array<int, 9>> m_queueCounts;
    mutable std::optional<std::array<int, 9>> m_natureCounts;
    mutable std::optional<std::array<int, 4>> m_levelCounts;
};

} // namespace Corvelle
