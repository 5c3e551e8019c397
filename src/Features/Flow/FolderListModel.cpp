/*
 * Turns the accounts and folders of the reading model, the stored favourites, the query and the
 * choice into one flat list of rows. Every change of these ends in refresh(), which has
 * computeRows() build the wanted list and then edits m_rows towards it with the smallest signals
 * it can, so a view keeps its current row and scroll position where the rows survive. choose() and
 * toggleFavorite() do not touch the rows themselves: they change the choice or the preferences,
 * and the rows follow.
 */
#include "Features/Flow/FolderListModel.h"

#include "Core/Persistence/PreferencesStore.h"
#include "Features/Flow/FlowSheetPresentation.h"
#include "Features/Flow/MailReadModel.h"

#include <QCoreApplication>
#include <QHash>

namespace Corvelle {

FolderListModel::FolderListModel(MailReadModel* reading, PreferencesStore* preferences, QObject* parent)
    : QAbstractListModel(parent), m_reading(reading), m_preferences(preferences)
{
    if (m_reading)
        connect(m_reading, &MailReadModel::accountsChanged, this, &FolderListModel::accountsChanged);
    if (m_preferences)
        connect(m_preferences, &PreferencesStore::favoriteFoldersChanged, this, &FolderListModel::refresh);
    // Filled without signals, as nothing can be connected to the model yet.
    m_rows = computeRows();
}

int FolderListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: a row has no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

// The rows' texts are the sheet's own and keep its translation context.
QVariant FolderListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row& row = m_rows.at(index.row());
    const bool header = row.kind == RowKind::header;
    switch (role) {
    case Qt::DisplayRole:
        return header ? row.title : row.folder.mailbox;
    case Qt::AccessibleTextRole:
        // Section titles are data ("Favoris" included) and stay as they stand.
        return header ? row.title
                      : QCoreApplication::translate("Corvelle::MailReadSheet", "%1, dossier %2")
                            .arg(MailReadModel::shownAccountName(row.folder.account), row.folder.mailbox);
    case Qt::AccessibleDescriptionRole: {
        if (header)
            return QString();
        const QString star =
            row.favorite ? QCoreApplication::translate("Corvelle::MailReadSheet", "Retirer %1 des favoris")
                               .arg(row.folder.mailbox)
                         : QCoreApplication::translate("Corvelle::MailReadSheet", "Ajouter %1 aux favoris")
                               .arg(row.folder.mailbox);
        // A chosen favourite reads, for example, "sélectionné, Retirer INBOX des favoris".
        return row.selected ? QCoreApplication::translate("Corvelle::MailReadSheet", "sélectionné") +
                                  QStringLiteral(", ") + star
                            : star;
    }
    case KindRole:
        return int(row.kind);
    case AccountRole:
        // Empty for the "Favoris" header as well as for local folders; KindRole tells them apart.
        return row.folder.account;
    case MailboxRole:
        return header ? QString() : row.folder.mailbox;
    case AccountLabelRole:
        return MailReadModel::shownAccountName(row.folder.account);
    case ShowsAccountRole:
        return !header && row.inFavorites;
    case SymbolRole:
        return header ? QString() : FlowPresentation::folderSymbol(row.folder.mailbox);
    case SelectedRole:
        return row.selected;
    case FavoriteRole:
        return row.favorite;
    case StarToolTipRole:
        if (header)
            return QString();
        return row.favorite ? QCoreApplication::translate("Corvelle::MailReadSheet", "Retirer des favoris")
                            : QCoreApplication::translate("Corvelle::MailReadSheet", "Ajouter aux favoris");
    default:
        return {};
    }
}

Qt::ItemFlags FolderListModel::flags(const QModelIndex& index) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return Qt::NoItemFlags;
    // A header is neither chosen nor reached by the arrow keys.
    return isHeader(index.row()) ? Qt::NoItemFlags : Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QHash<int, QByteArray> FolderListModel::roleNames() const
{
    // Starts from the inherited names, so the standard roles keep theirs.
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(KindRole, "kind");
    names.insert(AccountRole, "account");
    names.insert(MailboxRole, "mailbox");
    names.insert(AccountLabelRole, "accountLabel");
    names.insert(ShowsAccountRole, "showsAccount");
    names.insert(SymbolRole, "symbol");
    names.insert(SelectedRole, "selected");
    names.insert(FavoriteRole, "favorite");
    names.insert(StarToolTipRole, "starToolTip");
    return names;
}

// The choice stays when the query hides its folder, and its row is selected again once it comes
// back.
void FolderListModel::setQuery(const QString& query)
{
    if (query == m_query)
        return;
    m_query = query;
    refresh();
}

void FolderListModel::setChoice(const std::optional<FolderChoice>& choice)
{
    if (choice == m_choice)
        return;
    m_choice = choice;
    // The rows are brought up to date first, so whoever hears choiceChanged already reads the new
    // SelectedRole.
    refresh();
    Q_EMIT choiceChanged();
}

bool FolderListModel::isHeader(int row) const
{
    // Rows out of range are not headers, so false alone does not prove that a folder is there;
    // folderAt() does.
    return row >= 0 && row < m_rows.size() && m_rows.at(row).kind == RowKind::header;
}

std::optional<FolderChoice> FolderListModel::folderAt(int row) const
{
    if (row < 0 || row >= m_rows.size() || m_rows.at(row).kind == RowKind::header)
        return std::nullopt;
    return m_rows.at(row).folder;
}

bool FolderListModel::choose(int row)
{
    const std::optional<FolderChoice> folder = folderAt(row);
    if (!folder)
        return false;
    // The choice is a folder, not a row: one listed under "Favoris" and under its account shows as
    // selected in both places.
    setChoice(folder);
    return true;
}

bool FolderListModel::toggleFavorite(int row)
{
    // A copy, since the rows can change while the preferences announce the toggle. The caller's
    // row number may then mean another row.
    const std::optional<FolderChoice> folder = folderAt(row);
    if (!folder || !m_preferences)
        return false;
    // The preferences announce the change; the favourites section and the stars follow from there.
    m_preferences->toggleFavorite(*folder);
    return true;
}

QList<FolderListModel::Row> FolderListModel::computeRows() const
{
    QList<Row> rows;
    if (!m_reading)
        return rows;
    const QList<MailReadModel::FolderGroup> groups = m_reading->folders(m_query);
    // Leaves before the favourites, which are not shown on their own.
    if (groups.isEmpty())
        return rows;
    const QList<FolderChoice> stored =
        m_preferences ? m_preferences->favoriteFolders() : QList<FolderChoice>{};
    const auto folderRow = [&](const FolderChoice& folder, bool inFavorites) {
        Row row;
        row.kind = RowKind::folder;
        row.inFavorites = inFavorites;
        row.folder = folder;
        row.selected = m_choice && *m_choice == folder;
        row.favorite = stored.contains(folder);
        return row;
    };
    // The stars come from the whole stored list, this section only from the favourites that pass
    // the listing and the query. One account with INBOX and Sent, INBOX being a favourite, gives
    // five rows: Favoris, INBOX, the account, INBOX, Sent, with both INBOX rows starred.
    const QList<FolderChoice> favorites = m_reading->favorites(stored, m_query);
    if (!favorites.isEmpty()) {
        Row header;
        header.inFavorites = true;
        header.title = QStringLiteral("Favoris");
        rows << header;
        for (const FolderChoice& folder : favorites)
            rows << folderRow(folder, true);
    }
    for (const MailReadModel::FolderGroup& group : groups) {
        Row header;
        header.title = MailReadModel::shownAccountName(group.account.name);
        // Keeps the headers of two accounts apart even if their shown names are equal.
        header.folder.account = group.account.name;
        rows << header;
        for (const QString& mailbox : group.mailboxes)
            rows << folderRow(FolderChoice{group.account.name, mailbox}, false);
    }
    return rows;
}

void FolderListModel::refresh()
{
    const QList<Row> target = computeRows();
    // Where each row of the new list stands, so that a row still to come is found at once.
    const auto key = [](const Row& row) {
        // Must cover the same fields as Row::sameRow(), or the walk below would look for rows it
        // cannot match. The separator keeps neighbouring fields from running together, as "ab" and
        // "c" would with "a" and "bc".
        return QStringList{QString::number(int(row.kind)), row.inFavorites ? QStringLiteral("1") : QString(),
                           row.title, row.folder.account, row.folder.mailbox}
            .join(QChar(0x1f));
    };
    // Positions are appended in rising order, so occursFrom() returns the nearest one at or after
    // its start.
    QHash<QString, QList<int>> positions;
    for (int i = 0; i < target.size(); ++i)
        positions[key(target.at(i))].append(i);
    const auto occursFrom = [&](const Row& row, int from) -> int {
        for (int position : positions.value(key(row))) {
            if (position >= from)
                return position;
        }
        return -1;
    };

    // One walk: rows kept in place are updated, rows gone are removed, new rows inserted before the
    // next kept one. Rows that swapped places are removed and inserted again.
    int i = 0;
    // The first i shown rows are always the first j wanted ones. Going from A B C to A C B: A is
    // kept, B is found at 2, so C is inserted before it; B is then kept, and the old C, not found
    // from 3 on, is removed.
    int j = 0;
    while (i < m_rows.size()) {
        if (j < target.size() && m_rows.at(i).sameRow(target.at(j))) {
            const Row& now = target.at(j);
            Row& shown = m_rows[i];
            // A kept row can differ only in its selection and its star, which also decide the
            // tooltip and the description listed below.
            if (shown.selected != now.selected || shown.favorite != now.favorite) {
                shown = now;
                const QModelIndex changed = index(i);
                Q_EMIT dataChanged(
                    changed, changed,
                    {SelectedRole, FavoriteRole, StarToolTipRole, Qt::AccessibleDescriptionRole});
            }
            ++i;
            ++j;
            continue;
        }
        const int found = occursFrom(m_rows.at(i), j);
        if (found < 0) {
            // Neighbouring rows that are gone leave in one removal. When the last favourite is
            // taken out, its header and its row go together as rows 0 to 1.
            int end = i + 1;
            while (end < m_rows.size() && occursFrom(m_rows.at(end), j) < 0)
                ++end;
            beginRemoveRows({}, i, end - 1);
            m_rows.remove(i, end - i);
            endRemoveRows();
            // i stays, as the next surviving row has moved up to it.
            continue;
        }
        // Inserts the wanted rows j to found - 1; the kept row then stands at the new i and is
        // matched, and updated if needed, on the next turn.
        beginInsertRows({}, i, i + (found - j) - 1);
        for (int k = j; k < found; ++k)
            m_rows.insert(i + (k - j), target.at(k));
        endInsertRows();
        i += found - j;
        j = found;
    }
    // The shown rows are used up and what remains goes at the end: with 3 rows matched out of 5
    // wanted, rows 3 to 4 are inserted.
    if (j < target.size()) {
        beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + target.size() - j - 1));
        for (int k = j; k < target.size(); ++k)
            m_rows.append(target.at(k));
        endInsertRows();
    }
}

void FolderListModel::accountsChanged()
{
    // A folder Mail no longer lists cannot stay chosen.
    if (m_choice && m_reading && !FlowPresentation::choiceStillListed(*m_choice, m_reading->accounts())) {
        m_choice.reset();
        // Runs after the choice is cleared, so no row is still marked as selected when
        // choiceChanged goes out.
        refresh();
        Q_EMIT choiceChanged();
        return;
    }
    refresh();
}

} // namespace Corvelle
