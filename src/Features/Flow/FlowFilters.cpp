/*
 * Works out which items of the flow the list shows, how many fall in each queue, nature and
 * priority level, and which are ticked or focused. Work is cached in layers: data derived from
 * each item, the sorted positions that pass the filters other than priority, then those narrowed
 * to the chosen level. Lists and counts are built on first read and dropped when their inputs
 * change. They hold positions in the flow model's list, so a replaced list or a changed item must
 * be reported here before the next read. Filter setters drop the affected caches, emit, then prune
 * the ticks.
 */
#include "Features/Flow/FlowFilters.h"

#include "Core/Support/Text.h"
#include "Features/Flow/FlowModel.h"

#include <QHash>
#include <algorithm>

namespace Corvelle {

// What the filters and counts read of an item, computed once per change of the item: the queue rule
// and the search folding are far too slow to run over every item at every keystroke.
struct FlowFilters::Derived
{
    quint16 queues = 0; // bit n: the queue numbered n contains the item
    PriorityLevel level = PriorityLevel::unknown;
    QString searchKey; // folded searchable texts, each ended by U+0000
};

namespace {

constexpr QChar keySeparator = QChar(0);
// A case added ahead of either of these two stops the build here, before a number could index past
// a nine-place array.
static_assert(int(WorkQueue::all) == 8 && int(MailNature::unclassified) == 8,
              "counts are kept in arrays of 9");

// The cases are numbered in declaration order from 0, the order of WorkQueues::allCases().
int queueBit(WorkQueue queue)
{
    return int(queue);
}

} // namespace

FlowFilters::Derived FlowFilters::derive(const WorkItem& item)
{
    Derived d;
    // An item may be in several queues: one held by queues 0, 3 and 8 gets 1 + 8 + 256 = 265.
    for (WorkQueue queue : WorkQueues::allCases()) {
        if (WorkQueues::contains(queue, item))
            d.queues |= quint16(1u << queueBit(queue));
    }
    d.level = item.priorityLevel();
    QString key;
    // Ending each text with the separator keeps a match inside one text: "ana" and "bob" are
    // stored apart, so a search for "nab" finds nothing.
    const auto add = [&key](const QString& text) { key += Text::fold(text) + keySeparator; };
    add(item.senderName);
    add(item.senderAddress);
    add(item.subject);
    add(item.summary);
    // The search covers the confirmed dossier and the candidates together, whereas the dossier
    // filter ignores the candidates once one is confirmed.
    if (item.dossier.confirmed)
        add(*item.dossier.confirmed);
    for (const QString& candidate : item.dossier.candidates)
        add(candidate);
    d.searchKey = key;
    return d;
}

FlowFilters::FlowFilters(const FlowModel& flow) : m_flow(flow) {}

// Defaulted here because destroying the list of Derived needs the complete type, which is defined
// only above.
FlowFilters::~FlowFilters() = default;

// --- following the items

namespace {

// The fields the queue rule, the priority level and the search read.
bool sameDerivedInputs(const WorkItem& a, const WorkItem& b)
{
    // A field that derive() comes to read, directly or through the queue rule or the level, must
    // be compared here too; otherwise itemsReplacing() carries stale data over to a changed item.
    return a.state == b.state && a.action == b.action && a.urgency == b.urgency &&
           a.urgencyCorrectedFrom == b.urgencyCorrectedFrom && a.processing == b.processing &&
           a.isReal == b.isReal && a.dossier == b.dossier && a.uncertainty == b.uncertainty &&
           a.replyTo == b.replyTo && a.senderAddress == b.senderAddress && a.senderName == b.senderName &&
           a.subject == b.subject && a.summary == b.summary;
}

} // namespace

// `before` must be the list m_derived was built from, position for position, since its indices are
// used to read m_derived.
void FlowFilters::itemsReplacing(const QList<WorkItem>& before, const QList<WorkItem>& after)
{
    QList<Derived> derived;
    if (m_derivedValid) {
        // Screens are reading the flow: carry over what an unchanged item already had, so that the
        // refresh after a folder read does not fold every text again.
        QHash<QString, int> positions;
        positions.reserve(before.size());
        // Filling from the end lets the first of several equal ids win: for a, b, a the map ends
        // with a at 0.
        for (int i = before.size() - 1; i >= 0; --i)
            positions.insert(before.at(i).id, i);
        derived.reserve(after.size());
        for (const WorkItem& item : after) {
            const int old = positions.value(item.id, -1);
            derived.append(old >= 0 && sameDerivedInputs(before.at(old), item) ? m_derived.at(old)
                                                                               : derive(item));
        }
    }
    // If nothing had been derived yet, a non-empty list stays invalid and the work is left to
    // ensureDerived(). An empty list has nothing to derive and is valid at once.
    m_derivedValid = !derived.isEmpty() || after.isEmpty();
    m_derived = std::move(derived);
    contentChanged();
}

void FlowFilters::itemChangedAt(int index)
{
    // The flow must already hold the new value, at the same position, when this is called.
    if (m_derivedValid)
        m_derived[index] = derive(m_flow.items().at(index));
    contentChanged();
}

// Level counts are taken from the filtered list and go with it. Queue and nature counts run over
// the whole flow, so a filter change leaves them standing and only contentChanged() drops them.
void FlowFilters::filtersChanged()
{
    m_filtered[0].reset();
    m_filtered[1].reset();
    m_levelCounts.reset();
}

void FlowFilters::contentChanged()
{
    filtersChanged();
    m_queueCounts.reset();
    m_natureCounts.reset();
}

// Leaves one entry per item at the item's own position. Code that reads m_derived comes through
// here first, directly or by way of filteredIndices().
void FlowFilters::ensureDerived() const
{
    if (m_derivedValid)
        return;
    m_derived.clear();
    m_derived.reserve(m_flow.items().size());
    for (const WorkItem& item : m_flow.items())
        m_derived.append(derive(item));
    m_derivedValid = true;
}

// --- stored state

void FlowFilters::setQueue(WorkQueue queue)
{
    if (m_queue != queue) {
        m_queue = queue;
        // Dropped before the signal, so that a slot reading the list at once gets the new queue's
        // result.
        filtersChanged();
        Q_EMIT queueChanged();
    }
    // Runs even when the queue is unchanged, which also clears ticks on items that a change of
    // content has hidden in the meantime.
    pruneSelection();
}

void FlowFilters::setNatureFilter(std::optional<MailNature> nature)
{
    if (m_natureFilter != nature) {
        m_natureFilter = nature;
        filtersChanged();
        Q_EMIT natureFilterChanged();
    }
    pruneSelection();
}

void FlowFilters::setActionFilter(std::optional<ExpectedAction> action)
{
    if (m_actionFilter != action) {
        m_actionFilter = action;
        filtersChanged();
        Q_EMIT actionFilterChanged();
    }
    pruneSelection();
}

void FlowFilters::setPriorityFilter(std::optional<PriorityLevel> level)
{
    if (m_priorityFilter != level) {
        m_priorityFilter = level;
        // The list before the priority step and the level counts do not depend on the chosen
        // level, so both are kept.
        m_filtered[1].reset(); // the level applies after every other filter
        Q_EMIT priorityFilterChanged();
    }
    pruneSelection();
}

void FlowFilters::setDossierFilter(std::optional<QString> dossier)
{
    if (m_dossierFilter != dossier) {
        m_dossierFilter = std::move(dossier);
        filtersChanged();
        Q_EMIT dossierFilterChanged();
    }
    pruneSelection();
}

void FlowFilters::setSearchText(const QString& text)
{
    if (m_searchText != text) {
        // Compared before the new text is stored, because foldedQuery() reads m_searchText. Typing
        // a space after "devis" still emits the change but keeps the cached lists.
        const bool sameQuery = foldedQuery() == Text::fold(Text::trimWhitespaceAndNewlines(text));
        m_searchText = text;
        if (!sameQuery)
            filtersChanged();
        Q_EMIT searchTextChanged();
    }
    pruneSelection();
}

// Takes the ids as given, visible or not; hidden ones stay until the next pruneSelection().
void FlowFilters::setSelection(QSet<QString> ids)
{
    if (m_selection == ids)
        return;
    m_selection = std::move(ids);
    Q_EMIT selectionChanged();
}

void FlowFilters::setFocusedID(std::optional<QString> id)
{
    if (m_focusedID == id)
        return;
    m_focusedID = std::move(id);
    Q_EMIT focusedIDChanged();
}

// --- filters, counts and lists

QString FlowFilters::foldedQuery() const
{
    return Text::fold(Text::trimWhitespaceAndNewlines(m_searchText));
}

// An item must pass every test here; priority is left to filteredIndices(). The derived data must
// be valid, and a null `search` means no text filter.
bool FlowFilters::passesFilters(int index, const QStringMatcher* search) const
{
    const WorkItem& item = m_flow.items().at(index);
    const Derived& d = m_derived.at(index);
    if (!(d.queues & (1u << queueBit(m_queue))))
        return false;
    if (m_natureFilter && item.nature != *m_natureFilter)
        return false;
    if (m_actionFilter && item.action != *m_actionFilter)
        return false;
    if (search && search->indexIn(d.searchKey) < 0)
        return false;
    // An item confirmed as "A" with candidates "A" and "B" passes for "A" but not for "B";
    // unconfirmed, it passes for both.
    if (m_dossierFilter) {
        if (item.dossier.confirmed ? *item.dossier.confirmed != *m_dossierFilter
                                   : !item.dossier.candidates.contains(*m_dossierFilter))
            return false;
    }
    return true;
}

// The reference points into a cache that the next filter or item change resets, so it must not be
// held across a setter.
const QList<int>& FlowFilters::filteredIndices(bool applyingPriority) const
{
    if (!m_filtered[0]) {
        ensureDerived();
        const QString query = foldedQuery();
        QList<int> indices;
        // A query holding the separator could only match across two texts: it matches nothing.
        if (!query.contains(keySeparator)) {
            const QStringMatcher matcher(query);
            const QStringMatcher* search = query.isEmpty() ? nullptr : &matcher;
            for (int i = 0; i < m_flow.items().size(); ++i) {
                if (passesFilters(i, search))
                    indices.append(i);
            }
            // Being stable, the sort keeps the flow's own order between items that
            // flowOrderBefore() ranks as equal.
            std::stable_sort(indices.begin(), indices.end(), [&items = m_flow.items()](int a, int b) {
                return flowOrderBefore(items.at(a), items.at(b));
            });
        }
        m_filtered[0] = std::move(indices);
    }
    if (!applyingPriority || !m_priorityFilter)
        return *m_filtered[0];
    // Narrowing a sorted list keeps its order, so no second sort is needed.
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

// Copies the items, so the result stays usable after the caches are dropped.
QList<WorkItem> FlowFilters::filteredItems(bool applyingPriority) const
{
    QList<WorkItem> result;
    const QList<int>& indices = filteredIndices(applyingPriority);
    result.reserve(indices.size());
    for (int i : indices)
        result.append(m_flow.items().at(i));
    return result;
}

int FlowFilters::countInQueue(WorkQueue queue) const
{
    if (!m_queueCounts) {
        ensureDerived();
        std::array<int, 9> counts{};
        // An item counts once in each queue that holds it, so the totals can add up to more than
        // the number of items.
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

int FlowFilters::countOfNature(MailNature nature) const
{
    if (!m_natureCounts) {
        std::array<int, 9> counts{};
        for (const WorkItem& item : m_flow.items())
            ++counts[size_t(item.nature)]; // the cases are numbered in declaration order from 0
        m_natureCounts = counts;
    }
    return (*m_natureCounts)[size_t(nature)];
}

int FlowFilters::countAtLevel(std::optional<PriorityLevel> level) const
{
    // Counted before the priority step, so choosing one level does not bring the other levels'
    // numbers to zero.
    const QList<int>& indices = filteredIndices(false);
    if (!level)
        return int(indices.size());
    if (!m_levelCounts) {
        // An item has one level, so counts of 3, 2, 0 and 5 add up to the 10 returned when no
        // level is given. The ids must stay within 0 to 3.
        std::array<int, 4> counts{};
        for (int i : indices)
            ++counts[PriorityLevels::id(m_derived.at(i).level)];
        m_levelCounts = counts;
    }
    return (*m_levelCounts)[PriorityLevels::id(*level)];
}

// Follows the dossier filter's rule, confirmed name or else candidates, so each name listed
// matches at least one item of the flow, though other filters may still hide it.
QStringList FlowFilters::dossiers() const
{
    QSet<QString> names;
    for (const WorkItem& item : m_flow.items()) {
        if (item.dossier.confirmed) {
            names.insert(*item.dossier.confirmed);
        } else {
            for (const QString& candidate : item.dossier.candidates)
                names.insert(candidate);
        }
    }
    QStringList sorted(names.begin(), names.end());
    // QString's own order compares character codes, not the locale: "Zoo" comes before "agence".
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

bool FlowFilters::hasFilters() const
{
    // The queue does not count as a filter here, and the search counts by its raw text, before
    // trimming.
    return m_actionFilter || m_priorityFilter || m_dossierFilter || m_natureFilter || !m_searchText.isEmpty();
}

QList<WorkItem> FlowFilters::checkedVisible() const
{
    QList<WorkItem> result;
    if (m_selection.isEmpty())
        return result;
    // Walking the visible list returns the ticked items in display order, which the set alone does
    // not have.
    for (int i : filteredIndices(true)) {
        if (m_selection.contains(m_flow.items().at(i).id))
            result.append(m_flow.items().at(i));
    }
    return result;
}

std::optional<WorkItem> FlowFilters::focused() const
{
    if (!m_focusedID)
        return std::nullopt;
    // Looked up in the whole flow, not the filtered list: a focused item hidden by a filter is
    // still returned. One that left the flow gives nothing, though its id stays stored.
    const int index = m_flow.indexOf(*m_focusedID);
    if (index < 0)
        return std::nullopt;
    return m_flow.items().at(index);
}

// With a, b and c ticked and b now hidden, the selection becomes a and c. Nothing ticked means no
// list has to be built.
void FlowFilters::pruneSelection()
{
    if (m_selection.isEmpty())
        return;
    QSet<QString> visible;
    for (int i : filteredIndices(true)) {
        if (m_selection.contains(m_flow.items().at(i).id))
            visible.insert(m_flow.items().at(i).id);
    }
    setSelection(std::move(visible));
}

void FlowFilters::toggleSelection(const QString& id)
{
    QSet<QString> selection = m_selection;
    // remove() returns false when the id was not ticked, so one call both tests and unticks.
    // Working on a copy lets setSelection() see the difference and emit.
    if (!selection.remove(id))
        selection.insert(id);
    setSelection(std::move(selection));
}

} // namespace Corvelle
