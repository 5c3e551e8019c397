#include "Core/Persistence/PreferencesStore.h"
#include "Features/Flow/FolderListModel.h"
#include "Features/Flow/MailReadModel.h"
#include "MailReadFixtures.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace Corvelle;
using namespace Corvelle::MailReadFixtures;

namespace {

const QString inbox = QStringLiteral("INBOX");

} // namespace

class TestFolderListModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // The rows follow the query, the choice, the stars and Mail's listing by inserts, removes and
    // dataChanged, never as a reset, so a row kept across keystrokes stays the same row.
    void followsQueryChoiceStarsAndListing()
    {
        Mail mail{{inbox, 1}};
        State state;
        const QString archives2024 = QStringLiteral("Archives/2024");
        state.preferences.saveFolders({{travail, {inbox, archives2024, QStringLiteral("Projets/Été")}},
                                       {QString(), {QStringLiteral("Notes")}}});
        state.preferences.toggleFavorite({QString(), QStringLiteral("Notes")});
        FolderListModel list(&state.model, &state.preferences);
        QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(&list, &QAbstractItemModel::modelReset);
        QSignalSpy chosen(&list, &FolderListModel::choiceChanged);
        QCOMPARE(list.rowCount(), 0);
        const auto rowOf = [&list](const QString& mailbox) {
            for (int row = 0; row < list.rowCount(); ++row) {
                if (folderAt(list, row) && folderAt(list, row)->mailbox == mailbox)
                    return row;
            }
            return -1;
        };

        // The remembered list shows at once (the listing itself answers later, on the event loop).
        state.model.loadAccounts(state.context());
        const QString mac = QStringLiteral("Sur mon Mac");
        QCOMPARE(headerTitles(list), (QStringList{QStringLiteral("Favoris"), travail, mac}));
        QCOMPARE(list.rowCount(), 2 + 4 + 2);
        QVERIFY(list.index(1).data(FolderListModel::ShowsAccountRole).toBool());
        QVERIFY(!list.index(rowOf(inbox)).data(FolderListModel::ShowsAccountRole).toBool());
        QVERIFY(list.isHeader(0) && !(list.flags(list.index(0)) & Qt::ItemIsEnabled));

        const QPersistentModelIndex kept = list.index(rowOf(archives2024));
        for (const QString& query :
             {QStringLiteral("ar"), QStringLiteral("arc"), QStringLiteral("e"), QString()}) {
            list.setQuery(query);
            QVERIFY2(kept.isValid(), qPrintable(query));
            QCOMPARE(kept.data(FolderListModel::MailboxRole).toString(), archives2024);
        }
        list.setQuery(QStringLiteral("arc"));
        QCOMPARE(headerTitles(list), QStringList{travail});
        QCOMPARE(list.rowCount(), 2);
        list.setQuery(QStringLiteral("zzz"));
        QCOMPARE(list.rowCount(), 0); // no folder left: no favourites either
        list.setQuery(QString());
        QCOMPARE(list.rowCount(), 8);

        // Choosing changes the chosen row alone; a header is never chosen.
        QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);
        QVERIFY(!list.choose(0));
        QVERIFY(list.choose(rowOf(archives2024)));
        QCOMPARE(list.choice(), std::optional(FolderChoice{travail, archives2024}));
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).value<QModelIndex>().row(), rowOf(archives2024));
        QVERIFY(list.index(rowOf(archives2024)).data(FolderListModel::SelectedRole).toBool());

        // A star stores the favourite and the section "Favoris" shows it, chosen there too.
        QVERIFY(list.toggleFavorite(rowOf(archives2024)));
        QVERIFY(state.preferences.favoriteFolders().contains(FolderChoice{travail, archives2024}));
        QCOMPARE(list.rowCount(), 9);
        QVERIFY(list.index(2).data(FolderListModel::SelectedRole).toBool());
        QVERIFY(list.index(2).data(FolderListModel::FavoriteRole).toBool());
        // The star has no widget: the row's description says what it does.
        QCOMPARE(list.index(2).data(Qt::AccessibleDescriptionRole).toString(),
                 QStringLiteral("sélectionné, Retirer Archives/2024 des favoris"));
        QCOMPARE(list.index(rowOf(inbox)).data(Qt::AccessibleDescriptionRole).toString(),
                 QStringLiteral("Ajouter INBOX aux favoris"));

        // Mail's own list no longer holds the chosen folder: the choice clears.
        QTRY_VERIFY_WITH_TIMEOUT(!state.model.isRefreshingAccounts(), deadline);
        QVERIFY(!state.model.refreshError());
        QVERIFY(!list.choice());
        QCOMPARE(chosen.count(), 2);
        QCOMPARE(rowOf(archives2024), -1);
        QVERIFY(rowOf(inbox) >= 0);
        QCOMPARE(resets.count(), 0);
    }

    // A star toggled on a folder that is not the chosen one (none chosen, or another) reaches that
    // folder's row in its account's section as a change of the same row, whether it is toggled there
    // or, to take it out, from its row under "Favoris".
    void star_updatesTheFolderRowInItsAccount_data()
    {
        QTest::addColumn<bool>("starredBefore");
        QTest::addColumn<QString>("chosen"); // empty: nothing chosen
        QTest::addColumn<bool>("fromFavorites");
        QTest::addRow("star, nothing chosen") << false << QString() << false;
        QTest::addRow("star, another chosen") << false << inbox << false;
        QTest::addRow("un-star, nothing chosen") << true << QString() << false;
        QTest::addRow("un-star, another chosen") << true << inbox << false;
        QTest::addRow("un-star under Favoris, another chosen") << true << inbox << true;
    }
    void star_updatesTheFolderRowInItsAccount()
    {
        QFETCH(bool, starredBefore);
        QFETCH(QString, chosen);
        QFETCH(bool, fromFavorites);
        const QString archives = QStringLiteral("Archives");
        Mail mail{{inbox, 1}, {archives, 1}, {QStringLiteral("Projets"), 1}};
        State state;
        if (starredBefore)
            state.preferences.toggleFavorite({travail, archives});
        FolderListModel list(&state.model, &state.preferences);
        QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        state.model.loadAccounts(state.context());
        QTRY_VERIFY_WITH_TIMEOUT(!state.model.isLoadingAccounts() && !state.model.isRefreshingAccounts(),
                                 deadline);
        QVERIFY(!state.model.accountsError() && !state.model.refreshError());
        // The folder's row in its account's section, or under "Favoris".
        const auto rowOf = [&list](const QString& mailbox, bool underFavorites) {
            for (int row = 0; row < list.rowCount(); ++row) {
                const QModelIndex at = list.index(row);
                if (folderAt(list, row) && folderAt(list, row)->mailbox == mailbox &&
                    at.data(FolderListModel::ShowsAccountRole).toBool() == underFavorites)
                    return row;
            }
            return -1;
        };
        if (!chosen.isEmpty())
            QVERIFY(list.choose(rowOf(chosen, false)));
        const QPersistentModelIndex inAccount = list.index(rowOf(archives, false));
        QVERIFY(inAccount.isValid());
        QCOMPARE(inAccount.data(FolderListModel::FavoriteRole).toBool(), starredBefore);
        QCOMPARE(rowOf(archives, true) >= 0, starredBefore);

        int changes = 0;
        connect(&list, &QAbstractItemModel::dataChanged, this,
                [&](const QModelIndex& from, const QModelIndex& to, const QList<int>& roles) {
                    if (from.row() <= inAccount.row() && inAccount.row() <= to.row() &&
                        roles.contains(FolderListModel::FavoriteRole))
                        ++changes;
                });
        QVERIFY(list.toggleFavorite(rowOf(archives, fromFavorites)));
        QCOMPARE(state.preferences.favoriteFolders().contains(FolderChoice{travail, archives}),
                 !starredBefore);
        QVERIFY(inAccount.isValid());
        QCOMPARE(inAccount.data(FolderListModel::MailboxRole).toString(), archives);
        QCOMPARE(changes, 1);
        QCOMPARE(inAccount.data(FolderListModel::FavoriteRole).toBool(), !starredBefore);
        QCOMPARE(inAccount.data(FolderListModel::StarToolTipRole).toString(),
                 starredBefore ? QStringLiteral("Ajouter aux favoris")
                               : QStringLiteral("Retirer des favoris"));
        QCOMPARE(rowOf(archives, true) >= 0, !starredBefore);
        QCOMPARE(list.choice().has_value(), !chosen.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestFolderListModel)
#include "tst_FolderListModel.moc"
