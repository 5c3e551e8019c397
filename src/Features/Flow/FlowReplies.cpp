/*
 * Builds a batch of reply proposals and leads the user through their review. prepare sorts each
 * item into a proposal or an exclusion and opens the review; texts for real messages are requested
 * through a hook and come back through fillProposal or failProposal. Only a proposal in the
 * toReview status can be validated or skipped, after which advance looks for the next one.
 * Validating a real message first calls the draft creator, and only its success moves the item to
 * draftReady. The setters emit their signal only when the value differs.
 */
#include "Features/Flow/FlowReplies.h"

#include "Core/Mail/MailSafety.h"
#include "Core/Mail/MailTypes.h"
#include "Core/Support/Errors.h"
#include "Core/Support/Text.h"
#include "Features/Flow/DraftSimulator.h"
#include "Features/Flow/FlowFilters.h"
#include "Features/Flow/FlowModel.h"
#include "Features/Flow/FlowMoves.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace Corvelle {

namespace {

using Kind = ReplyProposal::Status::Kind;

} // namespace

FlowReplies::FlowReplies(FlowModel& flow) : m_flow(flow) {}

// Drafting requests still in flight are aborted: their texts have nowhere to go.
FlowReplies::~FlowReplies()
{
    m_end.request_stop();
}

// --- stored state

void FlowReplies::setReviewing(bool reviewing)
{
    if (m_isReviewing == reviewing)
        return;
    m_isReviewing = reviewing;
    Q_EMIT isReviewingChanged();
}

void FlowReplies::setValidatedSlots(const QString& slots)
{
    if (m_validatedSlots == slots)
        return;
    m_validatedSlots = slots;
    Q_EMIT validatedSlotsChanged();
}

void FlowReplies::setBatchIntent(ReplyIntent intent)
{
    if (m_batchIntent == intent)
        return;
    m_batchIntent = intent;
    Q_EMIT batchIntentChanged();
}

void FlowReplies::setProposals(QList<ReplyProposal> proposals)
{
    if (m_proposals == proposals)
        return;
    m_proposals = std::move(proposals);
    Q_EMIT proposalsChanged();
}

void FlowReplies::setExclusions(QList<BatchExclusion> exclusions)
{
    if (m_exclusions == exclusions)
        return;
    m_exclusions = std::move(exclusions);
    Q_EMIT exclusionsChanged();
}

void FlowReplies::setReviewIndex(int index)
{
    if (m_reviewIndex == index)
        return;
    m_reviewIndex = index;
    Q_EMIT reviewIndexChanged();
}

void FlowReplies::clearBatch()
{
    // The review index and the reviewing flag stay as they are. With an empty list, the range
    // check in currentProposal returns nothing whatever the index is.
    setProposals({});
    setExclusions({});
}

// --- hooks

void FlowReplies::setOnRealProposals(QObject* context, RealProposalsHook hook)
{
    // Whether this hook is present also decides what prepare accepts: without it, real messages
    // are excluded unless their processing failed.
    m_onRealProposals.set(context, std::move(hook));
}

void FlowReplies::setRealDraftCreator(QObject* context, DraftCreator creator)
{
    m_realDraftCreator.set(context, std::move(creator));
}

// --- reply batches

void FlowReplies::prepareReply(const QString& id, ReplyIntent intent)
{
    const int index = m_flow.indexOf(id);
    if (index < 0)
        return;
    // A single item passes the same exclusion tests as a batch, so the review may open with one
    // exclusion and no proposal.
    prepare({m_flow.items().at(index)}, intent);
}

void FlowReplies::prepare(const QList<WorkItem>& items, ReplyIntent intent)
{
    // A running review is not replaced: new proposals would overwrite the texts the user has
    // edited.
    if (m_isReviewing)
        return;

    QList<WorkItem> sorted = items;
    // The batch order follows the ids and not the order in which the items were passed. Equal ids
    // keep their given order.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const WorkItem& a, const WorkItem& b) { return a.id < b.id; });

    const bool hook = m_onRealProposals.present();
    QList<ReplyProposal> proposals;
    QList<BatchExclusion> exclusions;
    for (const WorkItem& item : sorted) {
        // Each reason is marked where it is written, so that the translation table has it; it is
        // looked up when the exclusion is built.
        const auto exclude = [&](const char* reason) {
            exclusions.append({item.id, item.subject, tr(reason)});
        };
        // The tests run in order and the first that holds gives the item's only reason. An
        // unanalysed message from a no-reply address is therefore reported as not analysed.
        if (item.processing.isNotAnalysed()) {
            exclude(QT_TR_NOOP("Message réel non analysé : lancez d'abord l'analyse IA"));
            continue;
        }
        if (ReplySafety::isNoReply(replyTarget(item))) {
            exclude(QT_TR_NOOP("Adresse sans réponse : rien à rédiger"));
            continue;
        }
        if (item.action == ExpectedAction::none) {
            exclude(QT_TR_NOOP("Aucune action demandée"));
            continue;
        }
        if (item.dossier.isAmbiguous()) {
            exclude(QT_TR_NOOP("Dossier ambigu : à confirmer d'abord"));
            continue;
        }
        // A failed item passes even without the hook, since no text will be requested for it. It
        // becomes a failed proposal carrying its reason.
        if (item.isReal && !item.processing.isFailed() && !hook) {
            exclude(QT_TR_NOOP("Rédaction IA indisponible"));
            continue;
        }

        ReplyProposal proposal;
        proposal.id = item.id;
        proposal.intent = intent;
        proposal.recipient = item.replyTo.isEmpty() ? item.sender() : item.replyTo;
        // The version at preparation time is kept so that isStale can later tell whether the
        // conversation has changed.
        proposal.threadVersion = item.threadVersion;
        if (item.processing.isFailed())
            proposal.status = ReplyProposal::Status::failed(item.processing.reason());
        else if (item.isReal)
            proposal.status = ReplyProposal::Status::generating();
        else {
            // Items that are not real get their text at once, with the slots set at this moment. A
            // later setValidatedSlots does not alter these drafts.
            proposal.status = ReplyProposal::Status::toReview();
            proposal.text = DraftSimulator::draft(intent, item, m_validatedSlots);
        }
        proposals.append(proposal);
    }

    // A new serial for every batch: texts still coming for an earlier batch are told apart by it.
    ++m_batchSerial;
    // The review starts at the first proposal that is not failed: with failed, generating,
    // toReview it starts at 1. If all have failed it stays at 0.
    int first = 0;
    for (int i = 0; i < proposals.size(); ++i) {
        if (proposals.at(i).status.is(Kind::generating) || proposals.at(i).status.is(Kind::toReview)) {
            first = i;
            break;
        }
    }
    // The ids are collected now because the list is moved away just below.
    QStringList generating;
    for (const ReplyProposal& proposal : proposals) {
        if (proposal.status.is(Kind::generating))
            generating.append(proposal.id);
    }

    setProposals(std::move(proposals));
    setExclusions(std::move(exclusions));
    setReviewIndex(first);
    // Exclusions alone open the review too; a call without items leaves it closed.
    setReviewing(!m_proposals.isEmpty() || !m_exclusions.isEmpty());
    // Called last, when the proposals are stored and the serial is raised, so that an answer
    // arriving during the call already finds its proposal.
    if (!generating.isEmpty() && hook)
        m_onRealProposals.function(generating, intent, currentBatch());
}

void FlowReplies::fillProposal(quint64 batch, const QString& id, const QString& text)
{
    if (batch != currentBatch())
        return;
    for (ReplyProposal& proposal : m_proposals) {
        // Only a generating proposal takes a text, so a second answer for the same id cannot
        // overwrite one already under review.
        if (proposal.id == id && proposal.status.is(Kind::generating)) {
            proposal.text = text;
            proposal.status = ReplyProposal::Status::toReview();
            Q_EMIT proposalsChanged();
            return;
        }
    }
}

void FlowReplies::failProposal(quint64 batch, const QString& id, const QString& reason)
{
    if (batch != currentBatch())
        return;
    for (ReplyProposal& proposal : m_proposals) {
        if (proposal.id == id && proposal.status.is(Kind::generating)) {
            proposal.status = ReplyProposal::Status::failed(reason);
            Q_EMIT proposalsChanged();
            return;
        }
    }
}

void FlowReplies::conversationMoved(const QString& id)
{
    bool changed = false;
    for (ReplyProposal& proposal : m_proposals) {
        // Every other status returns to toReview, validated and skipped included. The recorded
        // thread version is left alone, so isStale still reports the change and validateCurrent
        // refuses the proposal.
        if (proposal.id == id && !proposal.status.is(Kind::toReview)) {
            proposal.status = ReplyProposal::Status::toReview();
            changed = true;
        }
    }
    if (changed)
        Q_EMIT proposalsChanged();
}

bool FlowReplies::isStale(const ReplyProposal& proposal) const
{
    const int index = m_flow.indexOf(proposal.id);
    // The index test has to come first: a message no longer in the flow counts as stale and has no
    // version to read.
    return index < 0 || m_flow.items().at(index).threadVersion != proposal.threadVersion;
}

std::optional<ReplyProposal> FlowReplies::currentProposal() const
{
    if (m_reviewIndex < 0 || m_reviewIndex >= m_proposals.size())
        return std::nullopt;
    return m_proposals.at(m_reviewIndex);
}

FlowReplies::ReviewSummary FlowReplies::reviewSummary() const
{
    ReviewSummary summary;
    for (const ReplyProposal& proposal : m_proposals) {
        switch (proposal.status.kind()) {
        case Kind::validated:
            ++summary.validated;
            break;
        case Kind::skipped:
            ++summary.skipped;
            break;
        case Kind::failed:
            ++summary.failed;
            break;
        // One validated, two generating and one to review give 1 validated and 3 remaining.
        case Kind::generating:
        case Kind::toReview:
            ++summary.remaining;
            break;
        }
    }
    summary.excluded = int(m_exclusions.size());
    return summary;
}

void FlowReplies::updateCurrentText(const QString& text)
{
    // currentProposal checks the index range, which makes the at() after it valid.
    if (!currentProposal() || m_proposals.at(m_reviewIndex).text == text)
        return;
    m_proposals[m_reviewIndex].text = text;
    Q_EMIT proposalsChanged();
}

bool FlowReplies::hasPlaceholder(const QString& text)
{
    // Matches a bracketed text of at least one character on a single line: "[date]" matches, while
    // "[]" and brackets split over two lines do not.
    static const QRegularExpression placeholder(QStringLiteral("\\[[^\\]\\r\\n]+\\]"));
    return placeholder.match(text).hasMatch();
}

void FlowReplies::validateCurrent()
{
    // This is a copy, so it stays usable if the creator or a slot changes the list. Every refusal
    // below is silent: no status changes and no signal is sent.
    const std::optional<ReplyProposal> proposal = currentProposal();
    if (!proposal || !proposal->status.is(Kind::toReview) || isStale(*proposal) ||
        hasPlaceholder(proposal->text) || Text::trimWhitespaceAndNewlines(proposal->text).isEmpty())
        return;
    const int position = m_reviewIndex;
    // isStale was false, so the id is in the flow and the index cannot be negative.
    const WorkItem item = m_flow.items().at(m_flow.indexOf(proposal->id));

    if (item.isReal) {
        std::optional<QString> failure;
        if (!m_realDraftCreator.present()) {
            // An absent hook, or one whose owner is gone, must never pass for a created draft.
            failure = MailError::script(-1, tr("création de brouillon indisponible")).description();
        } else {
            // The draft is created before anything is marked as validated. Only Error becomes a
            // failed status; another exception type would leave this method.
            try {
                m_realDraftCreator.function(*proposal, item);
            } catch (const Error& error) {
                failure = error.description();
            }
        }
        // A failure ends here: the item keeps its work state and its tick, and the review stays
        // where it is. The id is compared again in case the list changed during the call.
        if (failure) {
            // The edited text stays with the failed proposal so the user can still copy it.
            if (position < m_proposals.size() && m_proposals.at(position).id == proposal->id) {
                m_proposals[position].status = ReplyProposal::Status::failed(*failure);
                Q_EMIT proposalsChanged();
            }
            return;
        }
    }

    if (position < m_proposals.size()) {
        m_proposals[position].status = ReplyProposal::Status::validated();
        Q_EMIT proposalsChanged();
    }
    // Going through FlowMoves reports the change to the model's listeners; an item already in
    // draftReady causes no signal.
    m_flow.moves()->setState(item.id, WorkState::draftReady);
    FlowFilters& filters = *m_flow.filters();
    // A validated message loses its tick. The set is copied because the filters take a new
    // selection only as a whole.
    if (filters.selection().contains(item.id)) {
        QSet<QString> selection = filters.selection();
        selection.remove(item.id);
        filters.setSelection(std::move(selection));
    }
    advance();
}

void FlowReplies::skipCurrent()
{
    const std::optional<ReplyProposal> proposal = currentProposal();
    if (!proposal || !proposal->status.is(Kind::toReview))
        return;
    // Skipping touches the proposal alone; the item keeps its state and its tick.
    m_proposals[m_reviewIndex].status = ReplyProposal::Status::skipped();
    Q_EMIT proposalsChanged();
    advance();
}

void FlowReplies::goTo(int index)
{
    if (index < 0 || index >= m_proposals.size() || index == m_reviewIndex)
        return;
    setReviewIndex(index);
}

void FlowReplies::advance()
{
    // The search goes forward and then wraps: from index 2 of 5 it tries 3, 4, 0 and 1. Generating
    // proposals are passed over, and if none is to review the index stays put.
    const auto isToReview = [this](int i) { return m_proposals.at(i).status.is(Kind::toReview); };
    for (int i = m_reviewIndex + 1; i < m_proposals.size(); ++i) {
        if (isToReview(i)) {
            setReviewIndex(i);
            return;
        }
    }
    for (int i = 0; i < m_reviewIndex && i < m_proposals.size(); ++i) {
        if (isToReview(i)) {
            setReviewIndex(i);
            return;
        }
    }
}

} // namespace Corvelle
