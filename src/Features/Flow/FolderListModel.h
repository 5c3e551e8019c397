#pragma once

#include "Core/Persistence/FolderChoice.h"

#include <QAbstractListModel>
#include <QPointer>
#include <optional>

namespace Corvelle {

class MailReadModel;
class PreferencesStore;

// The rows of the folder-reading sheet's list: when the query leaves at least one account, a header
// "Favoris" over the favourites that Mail still lists and that match (each showing its account), then
// per account a header with its shown name over its matching folders. No account left: no row at all,
// favourites included. Each folder row says whether it is the sheet's choice and a favourite; its
// accessible description carries "sélectionné" when chosen, then what its star does ("Retirer <path>
// des favoris" or "Ajouter <path> aux favoris"), the star having no widget of its own.
//
// Kept in step by row inserts and removes (a keystroke in the search field, a star, a refreshed list)
// and dataChanged for the selection and the stars; never reset: rows that a new listing reorders are
// removed and inserted again. A choice that a refreshed listing no longer holds is cleared. Main
// thread only; the reading model and the preferences must outlive it.
class FolderListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum class RowKind
    {
        header,
        folder,
    };

    enum Role
    {
        KindRole = Qt::UserRole + 1, // int: RowKind
        AccountRole,                 // QString: the folder's account name (empty for the local folders)
        MailboxRole,                 // QString: the folder's full path; empty for a header
        AccountLabelRole,            // QString: the account's shown name
        ShowsAccountRole,            // bool: the row names its account (the favourites)
        SymbolRole,                  // QString: the folder's symbol; empty for a header
        SelectedRole,                // bool: the folder is the sheet's choice
        FavoriteRole,                // bool: the folder is a favourite
        StarToolTipRole,             // QString: "Retirer des favoris" or "Ajouter aux favoris"
    };

    FolderListModel(MailReadModel* reading, PreferencesStore* preferences, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The search text as typed (the reading model trims it).
    void setQuery(const QString& query);

    const std::optional<FolderChoice>& choice() const { return m_choice; }
    void setChoice(const std::optional<FolderChoice>& choice);

    bool isHeader(int row) const;
    // Makes the row's folder the choice (choosing it again keeps it); false for a header.
    bool choose(int row);
    // Adds the row's folder to the favourites or takes it out (stored at once); false for a header.
    bool toggleFavorite(int row);

Q_SIGNALS:
    void choiceChanged();

private:
    struct Row
    {
        RowKind kind = RowKind::header;
        bool inFavorites = false; // the row belongs to the "Favoris" section
        QString title;            // a header's title
        FolderChoice folder;      // a header's account name (not for "Favoris"), or the row's folder
        bool selected = false;
        bool favorite = false;

        // The same row in the same place, whatever its selection and star.
        bool sameRow(const Row& other) const
        {
            return kind == other.kind && inFavorites == other.inFavorites && folder == other.folder &&
                   title == other.title;
        }
    };

    // The folder of a folder row; none for a header or an invalid row.
    std::optional<FolderChoice> folderAt(int row) const;
    QList<Row> computeRows() const;
    void refresh();
    void accountsChanged();

    QPointer<MailReadModel> m_reading;
    QPointer<PreferencesStore> m_preferences;
    QString m_query;
    std::optional<FolderChoice> m_choice;
    QList<Row> m_rows;
};

} // namespace Corvelle
