#pragma once

#include "Core/Persistence/Defaults.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>

namespace Corvelle {

// The panes of the settings panel, in the order the panel lists them.
enum class SettingsPane
{
    general,
    ai,
    diagnostics,
    admin,
    about
};

namespace SettingsPanes {

// The hidden setting that lists the diagnostics and administration panes. Only ever set by hand in
// the settings file; the program never writes it, so it is read from the file itself each time
// (Defaults::valueOnDisk), and a hand edit made while the program runs shows at the next reading. A
// missing key or file, an unreadable file, or a value that is not a Boolean, reads as false.
inline constexpr char adminToolsKey[] = "admin.tools.v1";
bool adminToolsEnabled(const Defaults& defaults);

struct Entry
{
    SettingsPane pane;
    QString title; // in the interface language
    QString symbol;
    bool operator==(const Entry&) const = default;
};

// "Général", "IA", "Diagnostic", "Administration", "À propos", in the interface language.
QString title(SettingsPane pane);
QString symbol(SettingsPane pane);
// The listed panes: general and AI, then diagnostics and administration with the flag, then about.
QList<Entry> panes(bool adminTools);

} // namespace SettingsPanes

// The settings panel's pane list as rows of the sidebar's look (SidebarRows, so the sidebar
// delegate paints it): the header "Préférences" over general, AI and about, then, with the flag, the
// header "Avancé" over diagnostics and administration. No row ever has a count. The chosen pane starts
// at general. The flag is not observed: it is read at construction and again by refresh(), which
// inserts or removes the advanced rows. Main thread only; `defaults` must outlive the model.
class SettingsPaneModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role
    {
        PaneRole = Qt::UserRole + 32, // int: SettingsPane; invalid for a header
    };

    explicit SettingsPaneModel(const Defaults& defaults, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    SettingsPane pane() const { return m_pane; }
    // Chooses the row's pane (notifying only on a change); false for a header or an invalid row.
    bool activate(int row);

    // Reads the flag again and lists or unlists the advanced rows. The chosen pane stays as it is.
    void refresh();

Q_SIGNALS:
    void paneChanged();

private:
    struct Row
    {
        bool header = false;
        const char* headerTitle = nullptr;
        SettingsPane pane = SettingsPane::general;
    };
    static QList<Row> rowsFor(bool adminTools);
    // The row of a pane, or -1 when it is not listed.
    int rowOf(SettingsPane pane) const;
    void setPane(SettingsPane pane);

    const Defaults& m_defaults;
    bool m_adminTools = false;
    QList<Row> m_rows;
    SettingsPane m_pane = SettingsPane::general;
};

} // namespace Corvelle
