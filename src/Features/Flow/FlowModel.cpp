#include "Features/Flow/FlowModel.h"

#include "Core/Support/Text.h"
#include "Features/Flow/DemoMailbox.h"

#include <QStringMatcher>
#include <algorithm>

namespace Corvelle {

// What the filters and counts read of an item, computed once per change of the item: the queue rule
// and the search folding are far too slow to run over every item at every keystroke.
struct FlowModel::Derived
{
    quint16 queues = 0; // bit n: the queue numbered n contains the item
    PriorityLevel level = PriorityLevel::unknown;
    QString searchKey; // folded searchable texts, each ended by U+0000
};

namespace {

constexpr QChar keySeparator = QChar(0);
static_assert(int(WorkQueue::all) == 8 && int(MailNature::unclassified) == 8,
              "counts are kept in arrays of 9");

// The cases are numbered in declaration order from 0, the order of WorkQueues::allCases().
int queueBit(WorkQueue queue)
{
    return int(queue);
}

} // namespace

FlowModel::Derived FlowModel::derive(const WorkItem& item)
{
    Derived d;
    for (WorkQueue queue : WorkQueues::allCases()) {
        if (WorkQueues::contains(queue, item))
            d.queues |= quint16(1u << queueBit(queue));
    }
    d.level = item.priorityLevel();
    QString key;
    const auto add = [&key](const QString& text) { key += Text::fold(text) + keySeparator; };
    add(item.senderName);
    add(item.senderAddress);
    add(item.subject);
    add(item.summary);
    if (item.dossier.confirmed)
        add(*item.dossier.confirmed);
    for (const QString& candidate : item.dossier.candidates)
        add(candidate);
    d.searchKey = key;
    return d;
}

FlowModel::FlowModel(QList<WorkItem> items, QObject* parent) : QObject(parent), m_items(std::move(items)) {}

FlowModel::~FlowModel() = default;

// --- change tracking

int FlowModel::indexOf(const QString& id) const
{
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i).id == id)
            return i;
    }
    return -1;
}

void FlowModel::itemChangedAt(int index)
{
    if (m_derivedValid)
        m_derived[index] = derive(m_items.at(index));
    m_filtered[0].reset();
    m_filtered[1].reset();
    m_queueCounts.reset();
    m_natureCounts.reset();
    m_levelCounts.reset();
}

namespace {

// The fields the queue rule, the priority level and the search read.
bool sameDerivedInputs(const WorkItem& a, const WorkItem& b)
{
    return a.state == b.state && a.action == b.action && a.urgency == b.urgency &&
           a.urgencyCorrectedFrom == b.urgencyCorrectedFrom && a.processing == b.processing &&
           a.isReal == b.isReal && a.dossier == b.dossier && a.uncertainty == b.uncertainty &&
           a.replyTo == b.replyTo && a.senderAddress == b.senderAddress && a.senderName == b.senderName &&
           a.subject == b.subject && a.summary == b.summary;
}

} // namespace

void FlowModel::replaceItems(QList<WorkItem> items, bool knownChanged)
{
    if (!knownChanged && items == m_items)
        return;
    QList<Derived> derived;
    if (m_derivedValid) {
        // Screens are reading the flow: carry over what an unchanged item already had, so that the
        // refresh after a folder read does not fold every text again.
        QHash<QString, int> before;
        before.reserve(m_items.size());
        for (int i = m_items.size() - 1; i >= 0; --i)
            before.insert(m_items.at(i).id, i);
        derived.reserve(items.size());
        for (const WorkItem& item : items) {
            const int old = before.value(item.id, -1);
            derived.append(old >= 0 && sameDerivedInputs(m_items.at(old), item) ? m_derived.at(old)
                                                                                : derive(item));
        }
    }
    m_items = std::move(items);
    m_derivedValid = !derived.isEmpty() || m_items.isEmpty();
    m_derived = std::move(derived);
    m_filtered[0].reset();
    m_filtered[1].reset();
    m_queueCounts.reset();
    m_natureCounts.reset();
    m_levelCounts.reset();
    Q_EMIT itemsChanged();
}

void FlowModel::filtersChanged()
{
    m_filtered[0].reset();
    m_filtered[1].reset();
    m_levelCounts.reset();
}

void FlowModel::ensureDerived() const
{
    if (m_derivedValid)
        return;
    m_derived.clear();
    m_derived.reserve(m_items.size());
    for (const WorkItem& item : m_items)
        m_derived.append(derive(item));
    m_derivedValid = true;
}

// --- stored state

void FlowModel::setItems(QList<WorkItem> items)
{
    replaceItems(std::move(items));
}

void FlowModel::setQueue(WorkQueue queue)
{
    if (m_queue != queue) {
        m_queue = queue;
        filtersChanged();
        Q_EMIT queueChanged();
    }
    pruneSelection();
}

void FlowModel::setNatureFilter(std::optional<MailNature> nature)
{
    if (m_natureFilter != nature) {
        m_natureFilter = nature;
        filtersChanged();
        Q_EMIT natureFilterChanged();
    }
    pruneSelection();
}

void FlowModel::setActionFilter(std::optional<ExpectedAction> action)
{
    if (m_actionFilter != action) {
        m_actionFilter = action;
        filtersChanged();
        Q_EMIT actionFilterChanged();
    }
    pruneSelection();
}

void FlowModel::setPriorityFilter(std::optional<PriorityLevel> level)
{
    if (m_priorityFilter != level) {
        m_priorityFilter = level;
        m_filtered[1].reset(); // the level applies after every other filter
        Q_EMIT priorityFilterChanged();
    }
    pruneSelection();
}

void FlowModel::setDossierFilter(std::optional<QString> dossier)
{
    if (m_dossierFilter != dossier) {
        m_dossierFilter = std::move(dossier);
        filtersChanged();
        Q_EMIT dossierFilterChanged();
    }
    pruneSelection();
}

void FlowModel::setSearchText(const QString& text)
{
    if (m_searchText != text) {
        const bool sameQuery = foldedQuery() == Text::fold(Text::trimWhitespaceAndNewlines(text));
        m_searchText = text;
        if (!sameQuery)
            filtersChanged();
        Q_EMIT searchTextChanged();
    }
    pruneSelection();
}

void FlowModel::setSelection(QSet<QString> ids)
{
    if (m_selection == ids)
        return;
    m_selection = std::move(ids);
    Q_EMIT selectionChanged();
}

void FlowModel::setFocusedID(std::optional<QString> id)
{
    if (m_focusedID == id)
        return;
    m_focusedID = std::move(id);
    Q_EMIT focusedIDChanged();
}

void FlowModel::setReviewing(bool reviewing)
{
    if (m_isReviewing == reviewing)
        return;
    m_isReviewing = reviewing;
    Q_EMIT isReviewingChanged();
}

void FlowModel::setValidatedSlots(const QString& slots)
{
    if (m_validatedSlots == slots)
        return;
    m_validatedSlots = slots;
    Q_EMIT validatedSlotsChanged();
}

void FlowModel::setBatchIntent(ReplyIntent intent)
{
    if (m_batchIntent == intent)
        return;
    m_batchIntent = intent;
    Q_EMIT batchIntentChanged();
}

void FlowModel::setProposals(QList<ReplyProposal> proposals)
{
    if (m_proposals == proposals)
        return;
    m_proposals = std::move(proposals);
    Q_EMIT proposalsChanged();
}

void FlowModel::setExclusions(QList<BatchExclusion> exclusions)
{
    if (m_exclusions == exclusions)
        return;
    m_exclusions = std::move(exclusions);
    Q_EMIT exclusionsChanged();
}

void FlowModel::setReviewIndex(int index)
{
    if (m_reviewIndex == index)
        return;
    m_reviewIndex = index;
    Q_EMIT reviewIndexChanged();
}

void FlowModel::setSource(FlowSource source)
{
    if (m_source == source)
        return;
    m_source = std::move(source);
    Q_EMIT sourceChanged();
}

void FlowModel::setLastMerge(std::optional<MergeReport> report)
{
    if (m_lastMerge == report)
        return;
    m_lastMerge = report;
    Q_EMIT lastMergeChanged();
}

// --- hooks

void FlowModel::setOnRealProposals(QObject* context, RealProposalsHook hook)
{
    m_onRealProposals = std::move(hook);
    m_onRealProposalsBound = context != nullptr;
    m_onRealProposalsContext = context;
}

void FlowModel::setRealDraftCreator(QObject* context, DraftCreator creator)
{
    m_realDraftCreator = std::move(creator);
    m_realDraftCreatorBound = context != nullptr;
    m_realDraftCreatorContext = context;
}

bool FlowModel::hasOnRealProposals() const
{
    return m_onRealProposals && (!m_onRealProposalsBound || m_onRealProposalsContext);
}

bool FlowModel::hasRealDraftCreator() const
{
    return m_realDraftCreator && (!m_realDraftCreatorBound || m_realDraftCreatorContext);
}

// --- filters, counts and lists

QString FlowModel::foldedQuery() const
{
    return Text::fold(Text::trimWhitespaceAndNewlines(m_searchText));
}

bool FlowModel::passesFilters(int index, const QStringMatcher* search) const
{
    const WorkItem& item = m_items.at(index);
    const Derived& d = m_derived.at(index);
    if (!(d.queues & (1u << queueBit(m_queue))))
        return false;
    if (m_natureFilter && item.nature != *m_natureFilter)
        return false;
    if (m_actionFilter && item.action != *m_actionFilter)
        return false;
    if (search && search->indexIn(d.searchKey) < 0)
        return false;
    if (m_dossierFilter) {
        if (item.dossier.confirmed ? *item.dossier.confirmed != *m_dossierFilter
                                   : !item.dossier.candidates.contains(*m_dossierFilter))
            return false;
    }
    return true;
}

const QList<int>& FlowModel::filteredIndices(bool applyingPriority) const
{
    if (!m_filtered[0]) {
        ensureDerived();
        const QString query = foldedQuery();
        QList<int> indices;
        // A query holding the separator could only match across two texts: it matches nothing.
        if (!query.contains(keySeparator)) {
            const QStringMatcher matcher(query);
            const QStringMatcher* search = query.isEmpty() ? nullptr : &matcher;
            for (int i = 0; i < m_items.size(); ++i) {
                if (passesFilters(i, search))
                    indices.append(i);
            }
            std::stable_sort(indices.begin(), indices.end(),
                             [this](int a, int b) { return flowOrderBefore(m_items.at(a), m_items.at(b)); });
        }
        m_filtered[0] = std::move(indices);
    }
    if (!applyingPriority || !m_priorityFilter)
        return *m_filtered[0];
    if (!m_filtered[1]) {
        QList<int> indices;
        for (int i : *m_filtered[0]) {
            if (m_derived.at(i).level == *m_priorityFilter)
                indices.append(i);
        }
        m_filtered[1] = std::move(indices);
    }
    return *m_filtered[1];
}

QList<WorkItem> FlowModel::filteredItems(bool applyingPriority) const
{
    QList<WorkItem> result;
    const QList<int>& indices = filteredIndices(applyingPriority);
    result.reserve(indices.size());
    for (int i : indices)
        result.append(m_items.at(i));
    return result;
}

bool FlowModel::matchesSearch(const WorkItem& item) const
{
    const QString query = foldedQuery();
    if (query.isEmpty())
        return true;
    return !query.contains(keySeparator) && derive(item).searchKey.contains(query);
}

int FlowModel::countInQueue(WorkQueue queue) const
{
    if (!m_queueCounts) {
        ensureDerived();
        std::array<int, 9> counts{};
        for (const Derived& d : m_derived) {
            for (int bit = 0; bit < 9; ++bit) {
                if (d.queues & (1u << bit))
                    ++counts[bit];
            }
        }
        m_queueCounts = counts;
    }
    return (*m_queueCounts)[queueBit(queue)];
}

int FlowModel::countOfNature(MailNature nature) const
{
    if (!m_natureCounts) {
        std::array<int, 9> counts{};
        for (const WorkItem& item : m_items)
            ++counts[size_t(item.nature)]; // the cases are numbered in declaration order from 0
        m_natureCounts = counts;
    }
    return (*m_natureCounts)[size_t(nature)];
}

int FlowModel::countAtLevel(std::optional<PriorityLevel> level) const
{
    const QList<int>& indices = filteredIndices(false);
    if (!level)
        return int(indices.size());
    if (!m_levelCounts) {
        std::array<int, 4> counts{};
        for (int i : indices)
            ++counts[PriorityLevels::id(m_derived.at(i).level)];
        m_levelCounts = counts;
    }
    return (*m_levelCounts)[PriorityLevels::id(*level)];
}

QStringList FlowModel::dossiers() const
{
    QSet<QString> names;
    for (const WorkItem& item : m_items) {
        if (item.dossier.confirmed) {
            names.insert(*item.dossier.confirmed);
        } else {
            for (const QString& candidate : item.dossier.candidates)
                names.insert(candidate);
        }
    }
    QStringList sorted(names.begin(), names.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

bool FlowModel::hasFilters() const
{
    return m_actionFilter || m_priorityFilter || m_dossierFilter || m_natureFilter || !m_searchText.isEmpty();
}

QList<WorkItem> FlowModel::checkedVisible() const
{
    QList<WorkItem> result;
    if (m_selection.isEmpty())
        return result;
    for (int i : filteredIndices(true)) {
        if (m_selection.contains(m_items.at(i).id))
            result.append(m_items.at(i));
    }
    return result;
}

std::optional<WorkItem> FlowModel::focused() const
{
    if (!m_focusedID)
        return std::nullopt;
    const int index = indexOf(*m_focusedID);
    if (index < 0)
        return std::nullopt;
    return m_items.at(index);
}

void FlowModel::pruneSelection()
{
    if (m_selection.isEmpty())
        return;
    QSet<QString> visible;
    for (int i : filteredIndices(true)) {
        if (m_selection.contains(m_items.at(i).id))
            visible.insert(m_items.at(i).id);
    }
    setSelection(std::move(visible));
}

void FlowModel::toggleSelection(const QString& id)
{
    QSet<QString> selection = m_selection;
    if (!selection.remove(id))
        selection.insert(id);
    setSelection(std::move(selection));
}

// --- work states

FlowModel::UndoToken FlowModel::move(const QStringList& ids, WorkState target)
{
    UndoToken token;
    for (const QString& id : ids) {
        const int index = indexOf(id);
        if (index < 0 || m_items.at(index).state == target)
            continue;
        // A second listing of the same id finds it already in the target state.
        token.insert(id, m_items.at(index).state);
        m_items[index].state = target;
        itemChangedAt(index);
    }
    if (!token.isEmpty())
        Q_EMIT itemsChanged();
    return token;
}

void FlowModel::restore(const UndoToken& token)
{
    bool changed = false;
    for (auto it = token.cbegin(); it != token.cend(); ++it) {
        const int index = indexOf(it.key());
        if (index < 0 || m_items.at(index).state == it.value())
            continue;
        m_items[index].state = it.value();
        itemChangedAt(index);
        changed = true;
    }
    if (changed)
        Q_EMIT itemsChanged();
}

void FlowModel::setState(const QString& id, WorkState state)
{
    const int index = indexOf(id);
    if (index < 0 || m_items.at(index).state == state)
        return;
    m_items[index].state = state;
    itemChangedAt(index);
    Q_EMIT itemsChanged();
}

// --- corrections

void FlowModel::correctUrgency(const QString& id, Urgency urgency)
{
    const int index = indexOf(id);
    if (index < 0 || m_items.at(index).urgency == urgency)
        return;
    WorkItem& item = m_items[index];
    if (!item.urgencyCorrectedFrom)
        item.urgencyCorrectedFrom = item.urgency;
    item.urgency = urgency;
    if (item.urgencyCorrectedFrom == item.urgency)
        item.urgencyCorrectedFrom.reset();
    itemChangedAt(index);
    Q_EMIT itemsChanged();
}

void FlowModel::confirmDossier(const QString& id, const QString& name)
{
    const int index = indexOf(id);
    if (index < 0 || !m_items.at(index).dossier.candidates.contains(name) ||
        m_items.at(index).dossier.confirmed == name)
        return;
    m_items[index].dossier.confirmed = name;
    itemChangedAt(index);
    Q_EMIT itemsChanged();
}

// --- analysis results

bool FlowModel::apply(const FlowAnalysis& analysis, const QString& id, const QString& contentHash)
{
    int index = -1;
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i).id == id && m_items.at(i).contentHash == contentHash) {
            index = i;
            break;
        }
    }
    if (index < 0)
        return false;
    WorkItem updated = m_items.at(index);
    updated.nature = analysis.nature;
    updated.action = analysis.action;
    if (!updated.urgencyCorrectedFrom)
        updated.urgency = analysis.urgency;
    updated.urgencyReason = analysis.reason;
    updated.deadline = analysis.deadline;
    updated.summary = analysis.summary;
    updated.missingInfo = analysis.missingInfo;
    updated.uncertainty = analysis.uncertainty;
    updated.processing = ProcessingStatus::analysed();
    if (updated != m_items.at(index)) {
        m_items[index] = std::move(updated);
        itemChangedAt(index);
        Q_EMIT itemsChanged();
    }
    return true;
}

void FlowModel::markAnalysisFailed(const QString& id, const QString& reason)
{
    const int index = indexOf(id);
    const ProcessingStatus failed = ProcessingStatus::failed(reason);
    if (index < 0 || m_items.at(index).processing == failed)
        return;
    m_items[index].processing = failed;
    itemChangedAt(index);
    Q_EMIT itemsChanged();
}

// --- sources

void FlowModel::useDemo()
{
    if (!m_source.isMail() || m_isReviewing)
        return;
    m_parkedMailItems = m_items;
    replaceItems(m_parkedDemoItems ? *m_parkedDemoItems : DemoMailbox::items());
    setSource(FlowSource::demo());
    clearTransientState();
}

void FlowModel::resetDemo()
{
    if (!m_source.isDemo())
        return;
    replaceItems(DemoMailbox::items());
    setSelection({});
    setFocusedID(std::nullopt);
    setProposals({});
    setExclusions({});
    setReviewing(false);
    setValidatedSlots({});
}

void FlowModel::simulateNewMessage(const QString& id)
{
    const int index = indexOf(id);
    if (index < 0)
        return;
    WorkItem& item = m_items[index];
    ++item.threadVersion;
    if (item.state == WorkState::draftReady)
        item.state = WorkState::toDecide;
    itemChangedAt(index);
    Q_EMIT itemsChanged();

    bool changed = false;
    for (ReplyProposal& proposal : m_proposals) {
        if (proposal.id == id && !proposal.status.is(ReplyProposal::Status::Kind::toReview)) {
            proposal.status = ReplyProposal::Status::toReview();
            changed = true;
        }
    }
    if (changed)
        Q_EMIT proposalsChanged();
}

void FlowModel::clearTransientState()
{
    setSelection({});
    setFocusedID(std::nullopt);
    setProposals({});
    setExclusions({});
    setQueue(WorkQueue::toProcess);
    setNatureFilter(std::nullopt);
}

} // namespace Corvelle
