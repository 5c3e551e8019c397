/*
 * Builds the sidebar's rows once from fixed lists, then keeps their counts, selection and drop
 * highlight in step with a flow model and a navigation model. A row is a position in m_visible,
 * which holds indices into m_all; m_counts is indexed like m_all, so it stays aligned when a row
 * appears or goes. Signals from the two models lead to dataChanged or to one row insertion or
 * removal, while clicks and drops go the other way, into the navigation model or through drop()
 * into the flow's moves. The namespace at the end derives the footer's name and avatar letter from
 * the system account.
 */
#include "Features/Chrome/SidebarModel.h"

#include "Core/Support/Text.h"
#include "Features/Flow/FlowFilters.h"

#include <QCoreApplication>
#include <pwd.h>
#include <unistd.h>

namespace Corvelle {

namespace {

QString symbolOf(WorkQueue queue)
{
    switch (queue) {
    case WorkQueue::toProcess:
        return QStringLiteral("tray");
    case WorkQueue::priority:
        return QStringLiteral("exclamationmark.circle");
    case WorkQueue::quickReplies:
        return QStringLiteral("bolt");
    case WorkQueue::toVerify:
        return QStringLiteral("questionmark.circle");
    case WorkQueue::draftsReady:
        return QStringLiteral("doc.text");
    case WorkQueue::waiting:
        return QStringLiteral("clock");
    case WorkQueue::done:
        return QStringLiteral("checkmark.circle");
    case WorkQueue::noAction:
        return QStringLiteral("bell.slash");
    case WorkQueue::all:
        break;
    }
    return QStringLiteral("tray.2");
}

QString symbolOf(MailNature nature)
{
    switch (nature) {
    case MailNature::clientRequest:
        return QStringLiteral("person");
    case MailNature::incident:
        return QStringLiteral("exclamationmark.triangle");
    case MailNature::invoice:
        return QStringLiteral("doc.plaintext");
    case MailNature::document:
        return QStringLiteral("doc");
    case MailNature::appointment:
        return QStringLiteral("calendar");
    case MailNature::notification:
        return QStringLiteral("bell");
    case MailNature::advertising:
        return QStringLiteral("megaphone");
    case MailNature::administrative:
        return QStringLiteral("building.columns");
    case MailNature::unclassified:
        break;
    }
    return QStringLiteral("questionmark.square.dashed");
}

} // namespace

SidebarModel::SidebarModel(FlowModel* flow, NavigationModel* navigation, QObject* parent)
    : QAbstractListModel(parent), m_flow(flow), m_navigation(navigation), m_all(allEntries())
{
    for (const Entry& entry : std::as_const(m_all))
        m_counts.append(countOf(entry));
    rebuildVisible();
    if (m_navigation) {
        // Seeded before connecting, so that the first change already knows which row to repaint as
        // no longer selected or highlighted.
        m_shownDestination = m_navigation->destination();
        m_shownDropTarget = m_navigation->dropTarget();
        connect(m_navigation, &NavigationModel::destinationChanged, this, &SidebarModel::destinationChanged);
        connect(m_navigation, &NavigationModel::dropTargetChanged, this, &SidebarModel::dropTargetChanged);
    }
    if (m_flow)
        connect(m_flow, &FlowModel::itemsChanged, this, &SidebarModel::flowChanged);
}

// The order here is the order on screen, and the indices in m_visible and m_counts refer to it.
// Queue and nature rows must carry a destination, because countOf() and titleOf() dereference it
// unchecked; their title is null, as titleOf() asks the vocabulary instead. The other titles are
// only marked for translation here and looked up when shown.
QList<SidebarModel::Entry> SidebarModel::allEntries()
{
    QList<Entry> entries;
    entries.append({RowKind::header, QT_TRANSLATE_NOOP("Sidebar", "Traitement"), {}, std::nullopt});
    for (WorkQueue queue :
         {WorkQueue::toProcess, WorkQueue::priority, WorkQueue::quickReplies, WorkQueue::toVerify,
          WorkQueue::draftsReady, WorkQueue::waiting, WorkQueue::done, WorkQueue::noAction})
        entries.append({RowKind::queue, nullptr, symbolOf(queue), Destination::ofQueue(queue)});
    entries.append({RowKind::header, QT_TRANSLATE_NOOP("Sidebar", "Catégories"), {}, std::nullopt});
    for (MailNature nature : MailNatures::allCases())
        entries.append({RowKind::nature, nullptr, symbolOf(nature), Destination::ofNature(nature)});
    entries.append({RowKind::header, QT_TRANSLATE_NOOP("Sidebar", "Outils"), {}, std::nullopt});
    entries.append({RowKind::tool, QT_TRANSLATE_NOOP("Sidebar", "Nettoyage"), QStringLiteral("trash"),
                    Destination::cleanup()});
    entries.append({RowKind::tool, QT_TRANSLATE_NOOP("Sidebar", "Message Mail"),
                    QStringLiteral("envelope.open"), Destination::assistant()});
    return entries;
}

// Asks the flow for the count instead of reading m_counts, so flowChanged() gets the new
// visibility before it stores the new counts. With no flow the count is 0 and the unclassified row
// stays hidden.
bool SidebarModel::showsEntry(const Entry& entry) const
{
    if (entry.kind == RowKind::nature && entry.destination->nature() == MailNature::unclassified)
        return countOf(entry) >= 1;
    return true;
}

int SidebarModel::countOf(const Entry& entry) const
{
    if (!m_flow)
        return 0;
    switch (entry.kind) {
    case RowKind::queue:
        return m_flow->filters()->countInQueue(entry.destination->queue());
    case RowKind::nature:
        return m_flow->filters()->countOfNature(entry.destination->nature());
    case RowKind::header:
    case RowKind::tool:
        break;
    }
    return 0;
}

QString SidebarModel::titleOf(const Entry& entry) const
{
    switch (entry.kind) {
    case RowKind::queue:
        return WorkQueues::label(entry.destination->queue());
    case RowKind::nature:
        return MailNatures::label(entry.destination->nature());
    case RowKind::header:
    case RowKind::tool:
        break;
    }
    return QCoreApplication::translate("Sidebar", entry.title);
}

// Sends no row signals, so it suits only the constructor, before a view can be attached; later
// changes go through flowChanged().
void SidebarModel::rebuildVisible()
{
    m_visible.clear();
    for (int i = 0; i < m_all.size(); ++i) {
        if (showsEntry(m_all.at(i)))
            m_visible.append(i);
    }
}

int SidebarModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_visible.size());
}

QVariant SidebarModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.model() != this || index.row() >= m_visible.size())
        return {};
    const int entryIndex = m_visible.at(index.row());
    const Entry& entry = m_all.at(entryIndex);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return titleOf(entry);
    case KindRole:
        return int(entry.kind);
    case SymbolRole:
        return entry.symbol;
    case CountRole:
        return m_counts.at(entryIndex);
    case SelectedRole:
        // Headers have no destination, so without the has_value() test an empty current
        // destination would compare equal and mark them selected.
        return entry.destination.has_value() && m_navigation &&
               m_navigation->destination() == entry.destination;
    case DestinationRole:
        return entry.destination ? QVariant::fromValue(*entry.destination) : QVariant();
    case AcceptsDropRole:
        return dropQueueAt(index.row()).has_value();
    case DropHighlightRole: {
        const std::optional<WorkQueue> queue = dropQueueAt(index.row());
        return queue.has_value() && m_navigation && m_navigation->dropTarget() == queue;
    }
    default:
        break;
    }
    return {};
}

Qt::ItemFlags SidebarModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this || index.row() >= m_visible.size())
        return Qt::NoItemFlags;
    if (m_all.at(m_visible.at(index.row())).kind == RowKind::header)
        return Qt::ItemNeverHasChildren;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (dropQueueAt(index.row()))
        flags |= Qt::ItemIsDropEnabled;
    return flags;
}

QHash<int, QByteArray> SidebarModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(KindRole, "kind");
    names.insert(SymbolRole, "symbol");
    names.insert(CountRole, "count");
    names.insert(SelectedRole, "selected");
    names.insert(DestinationRole, "destination");
    names.insert(AcceptsDropRole, "acceptsDrop");
    names.insert(DropHighlightRole, "dropHighlight");
    return names;
}

int SidebarModel::rowOf(const std::optional<Destination>& destination) const
{
    // An empty destination would otherwise match the first header, whose own is empty, and give
    // row 0 instead of -1.
    if (!destination)
        return -1;
    for (int row = 0; row < m_visible.size(); ++row) {
        if (m_all.at(m_visible.at(row)).destination == destination)
            return row;
    }
    return -1;
}

// Checks the range itself, so callers may pass any row. The kind is tested first, since a header
// has no destination to read a queue from.
std::optional<WorkQueue> SidebarModel::dropQueueAt(int row) const
{
    if (row < 0 || row >= m_visible.size())
        return std::nullopt;
    const Entry& entry = m_all.at(m_visible.at(row));
    if (entry.kind != RowKind::queue || !dropState(entry.destination->queue()))
        return std::nullopt;
    return entry.destination->queue();
}

bool SidebarModel::activate(int row)
{
    if (row < 0 || row >= m_visible.size() || !m_navigation)
        return false;
    const Entry& entry = m_all.at(m_visible.at(row));
    if (!entry.destination)
        return false;
    m_navigation->setDestination(entry.destination);
    return true;
}

bool SidebarModel::dropIds(const QStringList& ids, WorkQueue queue)
{
    // Cleared before any refusal below, so the highlight goes even when nothing moves.
    if (m_navigation)
        m_navigation->setDropTarget(std::nullopt);
    if (!m_flow)
        return false;
    const std::optional<DropOutcome> outcome = drop(*m_flow, ids, queue);
    if (!outcome)
        return false;
    Q_EMIT moved(outcome->undoName, outcome->previous);
    return true;
}

// The one place that decides which queues take drops: dropQueueAt() uses it to accept a row,
// drop() to get the target state.
std::optional<WorkState> SidebarModel::dropState(WorkQueue queue)
{
    switch (queue) {
    case WorkQueue::toProcess:
        return WorkState::toDecide;
    case WorkQueue::waiting:
        return WorkState::waiting;
    case WorkQueue::done:
        return WorkState::done;
    default:
        break;
    }
    return std::nullopt;
}

// The three lines "a", "" and " b " give the two ids "a" and "b"; a text of blanks gives an empty
// list, which drop() refuses.
QStringList SidebarModel::idsFromText(const QString& text)
{
    QStringList ids;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString id = Text::trimWhitespaceAndNewlines(line);
        if (!id.isEmpty())
            ids.append(id);
    }
    return ids;
}

QString SidebarModel::undoName(WorkQueue queue)
{
    return QCoreApplication::translate("Sidebar", "Déplacer vers « %1 »").arg(WorkQueues::label(queue));
}

std::optional<SidebarModel::DropOutcome> SidebarModel::drop(FlowModel& flow, const QStringList& ids,
                                                            WorkQueue queue)
{
    const std::optional<WorkState> target = dropState(queue);
    if (!target || ids.isEmpty())
        return std::nullopt;
    QStringList moving;
    // With 1, 2 and 9 ticked and 9 filtered out of view, dropping 1 moves 1 and 2, while dropping
    // an unticked 3 moves 3 alone. Only the first id is tested, so a list starting with an
    // unticked id moves exactly as dropped.
    if (flow.filters()->selection().contains(ids.first())) {
        for (const WorkItem& item : flow.filters()->checkedVisible())
            moving.append(item.id);
    } else {
        moving = ids;
    }
    // An empty token means that nothing changed; the early return then leaves the ticks as they
    // were.
    FlowMoves::UndoToken previous = flow.moves()->move(moving, *target);
    if (previous.isEmpty())
        return std::nullopt;
    // Works on a copy and sets it once. In the example above, 9 stays ticked because it did not
    // move.
    QSet<QString> selection = flow.filters()->selection();
    for (const QString& id : std::as_const(moving))
        selection.remove(id);
    flow.filters()->setSelection(selection);
    return DropOutcome{std::move(previous), undoName(queue)};
}

void SidebarModel::emitRowsWhere(const std::function<bool(const Entry&)>& test, const QList<int>& roles)
{
    for (int row = 0; row < m_visible.size(); ++row) {
        if (test(m_all.at(m_visible.at(row))))
            Q_EMIT dataChanged(index(row), index(row), roles);
    }
}

void SidebarModel::flowChanged()
{
    // "Non classé" comes and goes with its count; it is the last nature row.
    QList<int> visible;
    QList<int> counts;
    for (int i = 0; i < m_all.size(); ++i) {
        counts.append(countOf(m_all.at(i)));
        if (showsEntry(m_all.at(i)))
            visible.append(i);
    }
    if (visible != m_visible) {
        // Only one entry can differ: find where the lists part.
        int row = 0;
        // With m_visible {0, 1, 3} and visible {0, 1, 2, 3} the walk stops at 2, the row to
        // insert; the reverse change stops at 2 as well, the row to remove. A difference at the
        // very end stops at the shorter list's length.
        while (row < m_visible.size() && row < visible.size() && m_visible.at(row) == visible.at(row))
            ++row;
        if (visible.size() > m_visible.size()) {
            // Qt needs the begin call while rowCount() still gives the old number and the end call
            // once it gives the new one, so m_visible changes between them.
            beginInsertRows({}, row, row);
            m_visible = visible;
            endInsertRows();
        } else {
            beginRemoveRows({}, row, row);
            m_visible = visible;
            endRemoveRows();
        }
    }
    QList<int> changed;
    for (int i = 0; i < m_all.size(); ++i) {
        if (counts.at(i) != m_counts.at(i))
            changed.append(i);
    }
    // Stored before the signals, because a view answers dataChanged by calling data(), which reads
    // m_counts. An entry just inserted has its old count until here and is among the changed ones,
    // so its badge is corrected too.
    m_counts = counts;
    for (int row = 0; row < m_visible.size(); ++row) {
        if (changed.contains(m_visible.at(row)))
            Q_EMIT dataChanged(index(row), index(row), {CountRole});
    }
}

// The last destination seen tells which row to deselect. Testing entry.destination first keeps
// headers out when either side is empty.
void SidebarModel::destinationChanged()
{
    const std::optional<Destination> before = m_shownDestination;
    m_shownDestination = m_navigation->destination();
    emitRowsWhere(
        [&](const Entry& entry) {
            return entry.destination &&
                   (entry.destination == before || entry.destination == m_shownDestination);
        },
        {SelectedRole});
}

// Compares each queue row with the old and the new target. An empty target equals no queue, so a
// drag that reaches its first drop row repaints that row alone.
void SidebarModel::dropTargetChanged()
{
    const std::optional<WorkQueue> before = m_shownDropTarget;
    m_shownDropTarget = m_navigation->dropTarget();
    emitRowsWhere(
        [&](const Entry& entry) {
            return entry.kind == RowKind::queue &&
                   (entry.destination->queue() == before || entry.destination->queue() == m_shownDropTarget);
        },
        {DropHighlightRole});
}

namespace SidebarFooterText {

// "LAST First" gives "First", "FIRST LAST" gives "FIRST". A piece without lower-case letters
// counts as capitals, so "J. Last" gives "Last".
QString shownName(const QString& fullName, const QString& loginName)
{
    const QStringList pieces = fullName.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return loginName;
    for (const QString& piece : pieces) {
        if (piece != piece.toUpper())
            return piece;
    }
    return pieces.first();
}

QString avatarLetter(const QString& name)
{
    return Text::graphemePrefix(name, 1).toUpper();
}

QString systemFullName()
{
    // The entry points into storage that a later getpwuid() call may overwrite, so the text is
    // copied into a QString at once. An empty result makes shownName() fall back to the login
    // name.
    const passwd* entry = ::getpwuid(::getuid());
    if (!entry || !entry->pw_gecos)
        return {};
    // The comment field holds the full name, then office and telephone fields after commas.
    return QString::fromLocal8Bit(entry->pw_gecos).section(QLatin1Char(','), 0, 0);
}

QString systemLoginName()
{
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_name)
        return QString::fromLocal8Bit(entry->pw_name);
    return qEnvironmentVariable("USER");
}

} // namespace SidebarFooterText

} // namespace Corvelle
