/*
 * Turns the settings panes into rows of a flat list model, with one flag deciding whether two more
 * panes and their header appear. The free functions give each pane its title, symbol and place;
 * rowsFor() rearranges that list under headers, and data() translates titles when asked. A click
 * reaches activate(), then setPane(), which has the affected rows repainted before it announces
 * the change. refresh() rereads the flag and relies on the advanced rows being one block at the
 * end.
 */
#include "Features/Settings/SettingsPaneModel.h"

#include "Features/Chrome/SidebarRows.h"

#include <QCoreApplication>

namespace Corvelle {

namespace SettingsPanes {

bool adminToolsEnabled(const Defaults& defaults)
{
    // Written by hand, possibly while the program runs: read from the file each time, not from the
    // values loaded at the start.
    const QVariant flag = defaults.valueOnDisk(QString::fromLatin1(adminToolsKey));
    // The type is checked first because toBool() also converts other types: a string "true" would
    // turn the panes on, but here it reads as false.
    return flag.typeId() == QMetaType::Bool && flag.toBool();
}

QString title(SettingsPane pane)
{
    switch (pane) {
    case SettingsPane::general:
        return QCoreApplication::translate("Corvelle::SettingsPanel", "Général");
    case SettingsPane::ai:
        return QCoreApplication::translate("Corvelle::SettingsPanel", "IA");
    case SettingsPane::diagnostics:
        return QCoreApplication::translate("Corvelle::SettingsPanel", "Diagnostic");
    case SettingsPane::admin:
        return QCoreApplication::translate("Corvelle::SettingsPanel", "Administration");
    case SettingsPane::about:
        return QCoreApplication::translate("Corvelle::SettingsPanel", "À propos");
    }
    return {};
}

QString symbol(SettingsPane pane)
{
    switch (pane) {
    case SettingsPane::general:
        return QStringLiteral("gearshape");
    case SettingsPane::ai:
        return QStringLiteral("key");
    case SettingsPane::diagnostics:
        return QStringLiteral("wrench.and.screwdriver");
    case SettingsPane::admin:
        return QStringLiteral("chart.bar");
    case SettingsPane::about:
        return QStringLiteral("info.circle");
    }
    return {};
}

QList<Entry> panes(bool adminTools)
{
    QList<SettingsPane> listed{SettingsPane::general, SettingsPane::ai};
    if (adminTools)
        listed << SettingsPane::diagnostics << SettingsPane::admin;
    listed << SettingsPane::about;
    QList<Entry> result;
    for (SettingsPane pane : listed)
        result.append({pane, title(pane), symbol(pane)});
    return result;
}

} // namespace SettingsPanes

namespace {
// Only marked for translation here: data() looks the text up at each reading. The rows keep these
// bare pointers, which stay valid because string literals live as long as the program.
const char* const preferencesHeader = QT_TRANSLATE_NOOP("Corvelle::SettingsPanel", "Préférences");
const char* const advancedHeader = QT_TRANSLATE_NOOP("Corvelle::SettingsPanel", "Avancé");
// The rows before the advanced block: a header and three panes.
constexpr int basicRows = 4;
} // namespace

// m_rows is built from m_adminTools, so the flag must stay declared before the rows: members are
// initialised in the order of declaration.
SettingsPaneModel::SettingsPaneModel(const Defaults& defaults, QObject* parent)
    : QAbstractListModel(parent), m_defaults(defaults),
      m_adminTools(SettingsPanes::adminToolsEnabled(defaults)), m_rows(rowsFor(m_adminTools))
{
}

QList<SettingsPaneModel::Row> SettingsPaneModel::rowsFor(bool adminTools)
{
    // The list follows panes(), except that the advanced panes come under their own header, after
    // "À propos".
    QList<Row> rows{{true, preferencesHeader}};
    // panes(true) puts diagnostics and admin before about, so they are held back here. The result
    // is seven rows: header, general, ai, about, header, diagnostics, admin. Without the flag only
    // the first four remain.
    QList<Row> advanced;
    for (const SettingsPanes::Entry& entry : SettingsPanes::panes(adminTools)) {
        const bool isAdvanced = entry.pane == SettingsPane::diagnostics || entry.pane == SettingsPane::admin;
        (isAdvanced ? advanced : rows).append({false, nullptr, entry.pane});
    }
    if (!advanced.isEmpty())
        rows << Row{true, advancedHeader} << advanced;
    return rows;
}

int SettingsPaneModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SettingsPaneModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row& row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return row.header ? QCoreApplication::translate("Corvelle::SettingsPanel", row.headerTitle)
                          : SettingsPanes::title(row.pane);
    case SidebarRows::KindRole:
        return int(row.header ? SidebarRows::Kind::header : SidebarRows::Kind::tool);
    case SidebarRows::SymbolRole:
        return row.header ? QString() : SettingsPanes::symbol(row.pane);
    case SidebarRows::CountRole:
        return 0;
    case SidebarRows::SelectedRole:
        return !row.header && row.pane == m_pane;
    case SidebarRows::AcceptsDropRole:
    case SidebarRows::DropHighlightRole:
        return false;
    case PaneRole:
        return row.header ? QVariant() : QVariant(int(row.pane));
    default:
        return {};
    }
}

Qt::ItemFlags SettingsPaneModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return Qt::NoItemFlags;
    return m_rows.at(index.row()).header ? Qt::NoItemFlags : Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void SettingsPaneModel::setPane(SettingsPane pane)
{
    if (pane == m_pane)
        return;
    // Either row can be -1, since refresh() may unlist a pane that stays chosen. m_pane changes
    // before the signals, so a view that reads SelectedRole in reply gets the new state.
    const int before = rowOf(m_pane);
    m_pane = pane;
    const int after = rowOf(m_pane);
    for (int row : {before, after}) {
        if (row >= 0)
            Q_EMIT dataChanged(index(row), index(row), {SidebarRows::SelectedRole});
    }
    // Comes last because a listener may call refresh(), as the settings panel does, and so change
    // the rows; the row numbers found above are no longer needed by then.
    Q_EMIT paneChanged();
}

bool SettingsPaneModel::activate(int row)
{
    if (row < 0 || row >= m_rows.size() || m_rows.at(row).header)
        return false;
    setPane(m_rows.at(row).pane);
    return true;
}

int SettingsPaneModel::rowOf(SettingsPane pane) const
{
    for (int row = 0; row < m_rows.size(); ++row) {
        if (!m_rows.at(row).header && m_rows.at(row).pane == pane)
            return row;
    }
    return -1;
}

void SettingsPaneModel::refresh()
{
    const bool adminTools = SettingsPanes::adminToolsEnabled(m_defaults);
    if (adminTools == m_adminTools)
        return;
    const QList<Row> rows = rowsFor(adminTools);
    if (adminTools) {
        // Seven rows replace four, so rows 4 to 6 are announced. The swap of m_rows must stand
        // between the begin and end calls, and the first four rows must be the same in both lists.
        beginInsertRows({}, basicRows, int(rows.size()) - 1);
        m_adminTools = true;
        m_rows = rows;
        endInsertRows();
    } else {
        // The last row is counted in the old list, which still holds the block: 4 to 6 again.
        beginRemoveRows({}, basicRows, int(m_rows.size()) - 1);
        m_adminTools = false;
        m_rows = rows;
        endRemoveRows();
    }
}

} // namespace Corvelle
