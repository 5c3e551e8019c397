#include "Core/Mail/Reading/StoreFixture.h"
#include "Core/Persistence/PreferencesStore.h"
#include "Features/Flow/FlowModel.h"
#include "Features/Flow/FlowSources.h"
#include "Features/Flow/FolderListModel.h"
#include "Features/Flow/FolderListView.h"
#include "Features/Flow/MailReadModel.h"
#include "Features/Flow/MailReadSheet.h"
#include "Features/Shared/DSButton.h"
#include "Features/Shared/DottedUnderline.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/SheetHost.h"
#include "Features/Shared/Spacing.h"
#include "Features/Shared/Stepper.h"
#include "Features/Shared/TokenLabel.h"
#include "MailReadFixtures.h"
#include "support/HangBound.h"
#include "support/NamedChild.h"
#include "support/ViewRenders.h"

#include <QAccessible>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolTip>
#include <QtTest>

using namespace Corvelle;
using namespace Corvelle::MailReadFixtures;

namespace {

// The frame drawn around a hosted sheet, in the host's coordinates.
QRect frameRect(const DS::SheetHost* host)
{
    return Testing::namedChild<QWidget>(host, QStringLiteral("sheetFrame"))->geometry();
}

const QString perso = QStringLiteral("Perso");
const QString inboxNFC = QStringLiteral("Boîte de réception").normalized(QString::NormalizationForm_C);
const QString inboxNFD = QStringLiteral("Boîte de réception").normalized(QString::NormalizationForm_D);

FolderListView* folderList(MailReadSheet* sheet)
{
    return Testing::namedChild<FolderListView>(sheet, u"folderList"_qs);
}

QLineEdit* searchField(MailReadSheet* sheet)
{
    return Testing::namedChild<QLineEdit>(sheet, u"folderSearch"_qs);
}

DS::Stepper* stepper(MailReadSheet* sheet)
{
    return Testing::namedChild<DS::Stepper>(sheet, u"limitStepper"_qs);
}

DS::DSButton* readButton(MailReadSheet* sheet)
{
    return Testing::namedChild<DS::DSButton>(sheet, u"readFolder"_qs);
}

DS::DSButton* cancelButton(MailReadSheet* sheet)
{
    return Testing::namedChild<DS::DSButton>(sheet, u"readCancel"_qs);
}

MailReadSheet* newSheet(State& state, QWidget* parent)
{
    return new MailReadSheet(
        &state.model, &state.preferences, [&state] { return state.context(); }, parent);
}

QStringList headerTitles(MailReadSheet* sheet)
{
    return MailReadFixtures::headerTitles(*folderList(sheet)->model());
}

int folderRowCount(MailReadSheet* sheet)
{
    const QAbstractItemModel& rows = *folderList(sheet)->model();
    int count = 0;
    for (int row = 0; row < rows.rowCount(); ++row)
        count += isHeader(rows, row) ? 0 : 1;
    return count;
}

// The folder the list shows as chosen (its rows marked selected), if any.
std::optional<FolderChoice> chosen(MailReadSheet* sheet)
{
    const QAbstractItemModel& rows = *folderList(sheet)->model();
    for (int row = 0; row < rows.rowCount(); ++row) {
        if (rows.index(row, 0).data(FolderListModel::SelectedRole).toBool())
            return folderAt(rows, row);
    }
    return std::nullopt;
}

// The folder row whose accessible name is `accessibleName`, or -1.
int rowNamed(MailReadSheet* sheet, const QString& accessibleName)
{
    const QAbstractItemModel& rows = *folderList(sheet)->model();
    for (int row = 0; row < rows.rowCount(); ++row) {
        if (!isHeader(rows, row) &&
            rows.index(row, 0).data(Qt::AccessibleTextRole).toString() == accessibleName)
            return row;
    }
    return -1;
}

// The folder row whose star is labelled `starLabel` (the end of the row's accessible description), or -1.
int starRow(MailReadSheet* sheet, const QString& starLabel)
{
    const QAbstractItemModel& rows = *folderList(sheet)->model();
    for (int row = 0; row < rows.rowCount(); ++row) {
        if (!isHeader(rows, row) &&
            rows.index(row, 0).data(Qt::AccessibleDescriptionRole).toString().endsWith(starLabel))
            return row;
    }
    return -1;
}

// The list's row named `name` as an accessibility client finds it, or null.
QAccessibleInterface* accessibleRow(FolderListView* list, const QString& name)
{
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(list);
    for (int i = 0; table && i < table->childCount(); ++i) {
        QAccessibleInterface* child = table->child(i);
        if (child && child->text(QAccessible::Name) == name)
            return child;
    }
    return nullptr;
}

int folderRow(MailReadSheet* sheet, const QString& account, const QString& path)
{
    return rowNamed(sheet,
                    MailReadSheet::tr("%1, dossier %2").arg(MailReadModel::shownAccountName(account), path));
}

// Clicks a row's choose area (or its star, near the star's left edge) where a user would, scrolled
// into view; the list then goes back where it was. The star is the 26-px square at the right end of
// the row, which stands inside the list's side insets.
bool clickRow(MailReadSheet* sheet, int row, bool star = false)
{
    FolderListView* list = folderList(sheet);
    if (row < 0)
        return false;
    const QModelIndex index = list->model()->index(row, 0);
    const int scrolled = list->verticalScrollBar()->value();
    const auto back = qScopeGuard([&] { list->verticalScrollBar()->setValue(scrolled); });
    list->scrollTo(index);
    const QRect rect = list->visualRect(index);
    constexpr int starSize = 26;
    const QPoint at = star ? QPoint(rect.right() - DS::Space::xs - starSize + 3, rect.y() + starSize / 2)
                           : QPoint(rect.x() + 40, rect.center().y());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    return true;
}

bool clickFolder(MailReadSheet* sheet, const QString& account, const QString& path)
{
    return clickRow(sheet, folderRow(sheet, account, path));
}

// The section title pinned over the list now; empty when none is.
QString pinnedTitle(FolderListView* list)
{
    auto* pinned = Testing::namedChild<DS::TokenLabel>(list, u"pinnedSectionHeader"_qs);
    return pinned->isVisible() ? pinned->text() : QString();
}

// A sheet opened as the application opens it, over a shown window.
struct OpenedSheet
{
    State state;
    QWidget host;
    MailReadSheet* sheet = nullptr;

    OpenedSheet()
    {
        host.show();
        sheet = newSheet(state, &host);
        sheet->open();
    }

    // The first listing has shown Mail's folders and ended.
    bool listed()
    {
        return QTest::qWaitFor(
            [this] {
                return folderRow(sheet, QString(), QStringLiteral("Notes")) >= 0 &&
                       !state.model.isRefreshingAccounts();
            },
            60000);
    }

    // The sheet active and listed, then Tab from the search field, where the keys start, into the list.
    bool keysInList()
    {
        if (!QTest::qWaitForWindowActive(sheet) || !listed() ||
            !QTest::qWaitFor([this] { return searchField(sheet)->hasFocus(); }, Testing::hangBoundMs))
            return false;
        QTest::keyClick(searchField(sheet), Qt::Key_Tab);
        return folderList(sheet)->hasFocus();
    }
};

// A new sheet shown by its host over a window of `size`, once its accounts and folders are read;
// `ready` says whether they came.
struct PresentedSheet
{
    QWidget window;
    MailReadSheet* sheet = nullptr;
    DS::SheetHost* host = nullptr;
    bool ready = false;

    PresentedSheet(State& state, QSize size)
    {
        window.resize(size);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return;
        sheet = newSheet(state, &window);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        host = DS::SheetHost::present(sheet, &window);
        ready = host && QTest::qWaitFor([&] { return folderRow(sheet, perso, inboxNFD) >= 0; }, 60000) &&
                QTest::qWaitFor([&] { return !state.model.isRefreshingAccounts(); }, 60000);
    }
};

} // namespace

class MailReadSheetTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<Fixture::Store> m_mail;

private Q_SLOTS:
    void initTestCase()
    {
        DS::Font::registerFonts();
        DS::Theme::instance().setReduceMotion(true);
    }

    void init()
    {
        m_mail = std::make_unique<Fixture::Store>(QList<Fixture::AccountRecord>{
            Fixture::accountNamed(travail), Fixture::accountNamed(perso), Fixture::accountNamed(QString())});
        MailStandIn::MailStore& store = m_mail->store();
        for (const QString& folder : {QStringLiteral("INBOX"), QStringLiteral("Archives/Envoyés"),
                                      QStringLiteral("Clients/Dupont"), QStringLiteral("Brouillons")})
            store.createFolder(travail, folder);
        for (int i = 1; i <= 12; ++i)
            store.createFolder(travail, QStringLiteral("Projets/P%1").arg(i, 2, 10, QLatin1Char('0')));
        store.createFolder(perso, inboxNFD);
        store.createFolder(perso, QStringLiteral("Courrier indésirable"));
        store.createFolder(QString(), inboxNFC);
        store.createFolder(QString(), QStringLiteral("Notes"));
        store.addMessage(
            QString(), QStringLiteral("Notes"),
            Fixture::received(Fixture::message(QStringLiteral("Note"), QStringLiteral("n1@x")), 60));
    }

    void cleanup() { m_mail.reset(); }

    void sheet_overTheStandIn_listsSearchesChoosesAndStars()
    {
        State state;
        state.preferences.toggleFavorite({travail, QStringLiteral("Clients/Dupont")});
        state.preferences.toggleFavorite({QStringLiteral("Ailleurs"), QStringLiteral("Gone")});
        QWidget host;
        host.resize(700, 700);
        host.show();
        auto* sheet = newSheet(state, &host);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->setWindowModality(Qt::WindowModal);
        sheet->open();
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        for (QPushButton* button : sheet->findChildren<QPushButton*>())
            QVERIFY(!button->isDefault() && !button->autoDefault());
        QCOMPARE(stepper(sheet)->value(), 30);
        QVERIFY(!readButton(sheet)->isEnabled());
        QCOMPARE(readButton(sheet)->toolTip(), QStringLiteral("Choisissez d'abord un dossier"));

        QTRY_VERIFY_WITH_TIMEOUT(!state.model.isLoadingAccounts() && !state.model.accounts().isEmpty(),
                                 60000);
        QTRY_VERIFY_WITH_TIMEOUT(!state.model.isRefreshingAccounts(), 60000);
        QVERIFY(searchField(sheet)->hasFocus());
        // Favourites first (the one Mail no longer lists is left out), then the accounts in Mail's order.
        QCOMPARE(headerTitles(sheet),
                 (QStringList{QStringLiteral("Favoris"), travail, perso, QStringLiteral("Sur mon Mac")}));
        QVERIFY(folderRow(sheet, perso, inboxNFD) >= 0);
        QVERIFY(folderRow(sheet, QString(), inboxNFC) >= 0);
        for (DS::Appearance appearance : {DS::Appearance::light, DS::Appearance::dark}) {
            ViewRenders::setAppearance(appearance);
            ViewRenders::save(sheet, QStringLiteral("read-sheet"));
        }

        // The decomposed "Boîte de réception" is an inbox like the composed one: the warning shows.
        QVERIFY(clickFolder(sheet, perso, inboxNFD));
        QTRY_VERIFY(chosen(sheet).has_value());
        QCOMPARE(*chosen(sheet), (FolderChoice{perso, inboxNFD}));
        QVERIFY(Testing::namedChild<QWidget>(sheet, u"inboxWarning"_qs)->isVisible());
        QCOMPARE(Testing::namedChild<DS::TokenLabel>(sheet, u"choiceText"_qs)->text(),
                 perso + QStringLiteral(" › ") + inboxNFD);
        QVERIFY(readButton(sheet)->isEnabled());
        for (DS::Appearance appearance : {DS::Appearance::light, DS::Appearance::dark}) {
            ViewRenders::setAppearance(appearance);
            ViewRenders::save(sheet, QStringLiteral("read-sheet-inbox-chosen"));
        }
        QVERIFY(clickFolder(sheet, QString(), QStringLiteral("Notes")));
        QTRY_VERIFY(!Testing::namedChild<QWidget>(sheet, u"inboxWarning"_qs)->isVisible());

        // The stepper stays within 5…50 by 5.
        for (int i = 0; i < 10; ++i)
            QTest::mouseClick(stepper(sheet)->decreaseButton(), Qt::LeftButton);
        QCOMPARE(stepper(sheet)->value(), 5);
        for (int i = 0; i < 12; ++i)
            QTest::mouseClick(stepper(sheet)->increaseButton(), Qt::LeftButton);
        QCOMPARE(stepper(sheet)->value(), 50);
        QCOMPARE(readButton(sheet)->text(), QStringLiteral("Lire 50 messages"));

        // Search: an account's name keeps all its folders; spaces only bring the clear button and
        // filter nothing; Return in the field reads nothing.
        QTest::keyClicks(searchField(sheet), QStringLiteral("dupont"));
        QCOMPARE(headerTitles(sheet), (QStringList{QStringLiteral("Favoris"), travail}));
        searchField(sheet)->setText(QStringLiteral("perso"));
        QCOMPARE(headerTitles(sheet), (QStringList{perso}));
        QCOMPARE(folderRowCount(sheet), 2);
        searchField(sheet)->setText(QStringLiteral("  "));
        QVERIFY(Testing::namedChild<QWidget>(sheet, u"clearSearch"_qs)->isVisible());
        QCOMPARE(headerTitles(sheet).size(), 4);
        QTest::keyClick(searchField(sheet), Qt::Key_Return);
        QVERIFY(sheet->isVisible());
        QCOMPARE(state.model.phase().kind(), MailReadModel::Phase::Kind::idle);
        searchField(sheet)->setText(QStringLiteral("rien de tel"));
        QVERIFY(Testing::namedChild<QWidget>(sheet, u"noFolderMatches"_qs)->isVisible());
        QTest::mouseClick(Testing::namedChild<QAbstractButton>(sheet, u"clearSearch"_qs), Qt::LeftButton);
        QCOMPARE(searchField(sheet)->text(), QString());

        // A star stores the favourite at once.
        const int star =
            starRow(sheet, MailReadSheet::tr("Ajouter %1 aux favoris").arg(QStringLiteral("Notes")));
        QVERIFY(star >= 0);
        QVERIFY(clickRow(sheet, star, true));
        QTRY_VERIFY(
            state.preferences.favoriteFolders().contains(FolderChoice{QString(), QStringLiteral("Notes")}));
        QTRY_COMPARE(folderRowCount(sheet), 2 + 16 + 2 + 2);

        // Scrolled, the section under the top edge keeps its header pinned.
        FolderListView* list = folderList(sheet);
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum() / 2);
        QCOMPARE(pinnedTitle(list), travail);
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        QVERIFY(!pinnedTitle(list).isEmpty());
        for (DS::Appearance appearance : {DS::Appearance::light, DS::Appearance::dark}) {
            ViewRenders::setAppearance(appearance);
            ViewRenders::save(sheet, QStringLiteral("read-sheet-scrolled"));
        }
        list->verticalScrollBar()->setValue(0);
        QCOMPARE(pinnedTitle(list), QString());

        // Escape closes and reads nothing.
        QPointer<MailReadSheet> watched(sheet);
        QTest::keyClick(sheet, Qt::Key_Escape);
        QTRY_VERIFY(!watched);
        QCOMPARE(state.model.phase().kind(), MailReadModel::Phase::Kind::idle);
    }

    // In a window at its minimum size the sheet's buttons are in view without scrolling, and choosing
    // an inbox (its warning appears) moves neither the sheet nor its buttons: the list gives the
    // warning its line.
    void buttons_stayInViewInAShortWindow()
    {
        State state;
        PresentedSheet shown(state, QSize(720, 520));
        QVERIFY(shown.ready);
        QWidget& window = shown.window;
        MailReadSheet* sheet = shown.sheet;
        DS::SheetHost* host = shown.host;
        const auto placed = [&](QWidget* widget) {
            return QRect(widget->mapTo(&window, QPoint()), widget->size());
        };
        QTRY_VERIFY2(frameRect(host).contains(placed(readButton(sheet))),
                     qPrintable(QStringLiteral("frame %1,%2 %3x%4; button %5,%6 %7x%8; sheet %9")
                                    .arg(frameRect(host).x())
                                    .arg(frameRect(host).y())
                                    .arg(frameRect(host).width())
                                    .arg(frameRect(host).height())
                                    .arg(placed(readButton(sheet)).x())
                                    .arg(placed(readButton(sheet)).y())
                                    .arg(placed(readButton(sheet)).width())
                                    .arg(placed(readButton(sheet)).height())
                                    .arg(sheet->height())));
        QVERIFY(frameRect(host).contains(placed(cancelButton(sheet))));
        QVERIFY(frameRect(host).bottom() < window.height());
        // The list gave up height, not its rows: several still show.
        QVERIFY(folderList(sheet)->height() >= 100);
        const QRect frame = frameRect(host);
        const QRect read = placed(readButton(sheet));

        QVERIFY(clickFolder(sheet, perso, inboxNFD));
        QTRY_VERIFY(Testing::namedChild<QWidget>(sheet, u"inboxWarning"_qs)->isVisible());
        QApplication::processEvents();
        QCOMPARE(frameRect(host), frame);
        QCOMPARE(placed(readButton(sheet)), read);
        for (DS::Appearance appearance : {DS::Appearance::light, DS::Appearance::dark}) {
            ViewRenders::setAppearance(appearance);
            ViewRenders::save(sheet, QStringLiteral("read-sheet-short-window"));
        }

        // Given a taller window, the list takes its full height again.
        window.resize(720, 900);
        QTRY_COMPARE(folderList(sheet)->parentWidget()->parentWidget()->height(), 300);
        QTRY_VERIFY(frameRect(host).contains(placed(readButton(sheet))));
    }

    // With room to spare the sheet is as tall as its content: the hidden inbox warning leaves no band
    // above the buttons, and choosing an inbox makes the sheet (and its frame) one line taller.
    void inboxWarning_takesItsLineOnlyWhileShown()
    {
        State state;
        PresentedSheet shown(state, QSize(720, 900));
        QVERIFY(shown.ready);
        MailReadSheet* sheet = shown.sheet;
        DS::SheetHost* host = shown.host;
        auto* warning = Testing::namedChild<QWidget>(sheet, u"inboxWarning"_qs);
        QWidget* choiceRow = Testing::namedChild<QWidget>(sheet, u"choiceText"_qs)->parentWidget();
        QWidget* buttonRow = readButton(sheet)->parentWidget();
        const int spacing = sheet->layout()->spacing();
        const int bottomMargin = sheet->layout()->contentsMargins().bottom();
        const auto settled = [&] {
            return sheet->height() == buttonRow->geometry().bottom() + 1 + bottomMargin &&
                   frameRect(host).height() == sheet->height();
        };

        QVERIFY(!warning->isVisible());
        QTRY_VERIFY(settled());
        QCOMPARE(buttonRow->y(), choiceRow->geometry().bottom() + 1 + spacing);
        const int plain = sheet->height();

        QVERIFY(clickFolder(sheet, perso, inboxNFD));
        QTRY_VERIFY(warning->isVisible());
        QTRY_VERIFY(settled());
        QCOMPARE(warning->y(), choiceRow->geometry().bottom() + 1 + spacing);
        QCOMPARE(buttonRow->y(), warning->geometry().bottom() + 1 + spacing);
        QCOMPARE(sheet->height(), plain + warning->height() + spacing);
        QCOMPARE(folderList(sheet)->parentWidget()->parentWidget()->height(), 300);

        QVERIFY(clickFolder(sheet, QString(), QStringLiteral("Notes")));
        QTRY_VERIFY(!warning->isVisible());
        QTRY_COMPARE(sheet->height(), plain);
        QTRY_VERIFY(settled());
        sheet->reject();
    }

    // From the keyboard: Tab reaches the list, the arrows pass over the section headers and Space
    // chooses the folder under the keys.
    void folderList_keyboardMovesAndChooses()
    {
        OpenedSheet opened;
        MailReadSheet* sheet = opened.sheet;
        QVERIFY(opened.keysInList());
        FolderListView* list = folderList(sheet);
        const QAbstractItemModel& rows = *list->model();
        QVERIFY(list->currentIndex().isValid());
        QVERIFY(!isHeader(rows, list->currentIndex().row()));
        for (int i = 0; i < 17; ++i) { // through the end of "Travail" into the next section
            QTest::keyClick(list, Qt::Key_Down);
            QVERIFY2(!isHeader(rows, list->currentIndex().row()), qPrintable(QString::number(i)));
        }
        const std::optional<FolderChoice> under = folderAt(rows, list->currentIndex().row());
        QCOMPARE(under->account, perso);
        QVERIFY(!chosen(sheet));
        QTest::keyClick(list, Qt::Key_Space);
        QCOMPARE(chosen(sheet), under);
        QVERIFY(readButton(sheet)->isEnabled());
    }

    // Right puts the keys on the current row's star, where Space toggles it; Left, Up or Down bring
    // them back to the row, where Space chooses.
    void folderList_keysReachTheStar_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("down"); // folder rows under the first one where the keys end
        QTest::addColumn<bool>("onStar");
        QTest::addRow("right") << QList<int>{Qt::Key_Right} << 0 << true;
        QTest::addRow("right twice") << QList<int>{Qt::Key_Right, Qt::Key_Right} << 0 << true;
        QTest::addRow("right then left") << QList<int>{Qt::Key_Right, Qt::Key_Left} << 0 << false;
        QTest::addRow("right then down") << QList<int>{Qt::Key_Right, Qt::Key_Down} << 1 << false;
        QTest::addRow("right then up, at the top") << QList<int>{Qt::Key_Right, Qt::Key_Up} << 0 << false;
        QTest::addRow("down then right") << QList<int>{Qt::Key_Down, Qt::Key_Right} << 1 << true;
    }
    void folderList_keysReachTheStar()
    {
        QFETCH(QList<int>, keys);
        QFETCH(int, down);
        QFETCH(bool, onStar);
        OpenedSheet opened;
        MailReadSheet* sheet = opened.sheet;
        QVERIFY(opened.keysInList());
        FolderListView* list = folderList(sheet);
        const QAbstractItemModel& rows = *list->model();
        const std::optional<FolderChoice> under = folderAt(rows, list->currentIndex().row() + down);
        QVERIFY(under);
        for (int key : keys)
            QTest::keyClick(list, Qt::Key(key));
        QTest::keyClick(list, Qt::Key_Space);
        QCOMPARE(opened.state.preferences.favoriteFolders().contains(*under), onStar);
        QCOMPARE(chosen(sheet), onStar ? std::nullopt : under);
    }

    // On the star the focus ring moves to it; the row's accessible description says what the star
    // does, and its tooltip too. Taking a favourite out from its row under "Favoris" leaves the keys
    // on the same folder's star in its account's section.
    void folderList_starFromTheKeyboard()
    {
        OpenedSheet opened;
        MailReadSheet* sheet = opened.sheet;
        PreferencesStore& preferences = opened.state.preferences;
        QVERIFY(opened.keysInList());
        FolderListView* list = folderList(sheet);
        const QAbstractItemModel& rows = *list->model();
        const std::optional<FolderChoice> first = folderAt(rows, list->currentIndex().row());
        QVERIFY(first);
        const FolderChoice folder = *first;
        const QString name = MailReadSheet::tr("%1, dossier %2").arg(folder.account, folder.mailbox);
        QAccessibleInterface* row = accessibleRow(list, name);
        QVERIFY(row);
        QCOMPARE(row->text(QAccessible::Description),
                 QStringLiteral("Ajouter %1 aux favoris").arg(folder.mailbox));

        // The ring leaves the row's left end for the star at its right end.
        const QRect rowRect = list->visualRect(list->currentIndex());
        const QRect star(list->viewport()->width() - DS::Space::xs - 26, rowRect.y(), 26, 26);
        const QRect start(DS::Space::xs, rowRect.y(), 8, rowRect.height());
        const QImage onRow = list->viewport()->grab().toImage();
        QTest::keyClick(list, Qt::Key_Right);
        const QImage onStar = list->viewport()->grab().toImage();
        const qreal ratio = onRow.devicePixelRatio();
        const auto part = [ratio](const QImage& image, const QRect& rect) {
            return image.copy(QRectF(QRectF(rect).topLeft() * ratio, QRectF(rect).size() * ratio).toRect());
        };
        QVERIFY(part(onRow, star) != part(onStar, star));
        QVERIFY(part(onRow, start) != part(onStar, start));
        for (DS::Appearance appearance : {DS::Appearance::light, DS::Appearance::dark}) {
            ViewRenders::setAppearance(appearance);
            ViewRenders::save(sheet, QStringLiteral("read-sheet-star-focus"));
        }

        QHelpEvent help(QEvent::ToolTip, star.center(), list->viewport()->mapToGlobal(star.center()));
        QCoreApplication::sendEvent(list->viewport(), &help);
        QTRY_COMPARE(QToolTip::text(), QStringLiteral("Ajouter aux favoris"));

        // Space stars the folder, Return takes it out, Space stars it again; the keys stay on its star.
        QTest::keyClick(list, Qt::Key_Space);
        QVERIFY(preferences.favoriteFolders().contains(folder));
        QCOMPARE(headerTitles(sheet).first(), QStringLiteral("Favoris"));
        QVERIFY(!list->currentIndex().data(FolderListModel::ShowsAccountRole).toBool());
        row = accessibleRow(list, name);
        QVERIFY(row);
        QCOMPARE(row->text(QAccessible::Description),
                 QStringLiteral("Retirer %1 des favoris").arg(folder.mailbox));
        QCoreApplication::sendEvent(list->viewport(), &help);
        QTRY_COMPARE(QToolTip::text(), QStringLiteral("Retirer des favoris"));
        QTest::keyClick(list, Qt::Key_Return);
        QVERIFY(!preferences.favoriteFolders().contains(folder));
        QTest::keyClick(list, Qt::Key_Space);
        QVERIFY(preferences.favoriteFolders().contains(folder));
        QVERIFY(sheet->isVisible());
        QVERIFY(!chosen(sheet));

        // Home: the keys are on the row under "Favoris", then on its star, which takes it out.
        QTest::keyClick(list, Qt::Key_Home);
        QVERIFY(list->currentIndex().data(FolderListModel::ShowsAccountRole).toBool());
        QTest::keyClick(list, Qt::Key_Right);
        QTest::keyClick(list, Qt::Key_Return);
        QVERIFY(!preferences.favoriteFolders().contains(folder));
        QVERIFY(!headerTitles(sheet).contains(QStringLiteral("Favoris")));
        QCOMPARE(folderAt(rows, list->currentIndex().row()), folder);
        QTest::keyClick(list, Qt::Key_Space);
        QVERIFY(preferences.favoriteFolders().contains(folder));
        QVERIFY(!chosen(sheet));
    }

    // Mail not running and no list remembered: the list area says so and offers to try again.
    void firstListingFails_offersRetry()
    {
        m_mail->closeMail();
        OpenedSheet opened;
        State& state = opened.state;
        MailReadSheet* sheet = opened.sheet;
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        QTRY_VERIFY_WITH_TIMEOUT(state.model.accountsError().has_value(), 60000);
        QTRY_VERIFY(Testing::namedChild<QWidget>(sheet, u"accountsError"_qs)->isVisible());
        auto* retry = Testing::namedChild<QAbstractButton>(sheet, u"retryAccounts"_qs);
        QVERIFY(retry);
        QVERIFY(!readButton(sheet)->isEnabled());
        for (DS::Appearance appearance : {DS::Appearance::light, DS::Appearance::dark}) {
            ViewRenders::setAppearance(appearance);
            ViewRenders::save(sheet, QStringLiteral("read-sheet-accounts-error"));
        }
        QTest::mouseClick(retry, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!state.model.isLoadingAccounts(), 60000);
    }

    // The count stepper takes the keyboard focus and steps with the arrow keys, within 5…50.
    void stepper_worksFromTheKeyboard_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QList<int>>("values");
        QTest::addRow("up and down") << QList<int>{Qt::Key_Up, Qt::Key_Up, Qt::Key_Down}
                                     << QList<int>{35, 40, 35};
        QTest::addRow("left and right")
            << QList<int>{Qt::Key_Left, Qt::Key_Right, Qt::Key_Right} << QList<int>{25, 30, 35};
        QTest::addRow("bounds") << QList<int>{Qt::Key_End, Qt::Key_Up, Qt::Key_Home, Qt::Key_Down}
                                << QList<int>{50, 50, 5, 5};
    }
    void stepper_worksFromTheKeyboard()
    {
        QFETCH(QList<int>, keys);
        QFETCH(QList<int>, values);
        // Reached with Tab from the folder list, the widget before it.
        OpenedSheet opened;
        QVERIFY(QTest::qWaitForWindowActive(opened.sheet));
        QVERIFY(opened.listed());
        auto* stepper = Testing::namedChild<DS::Stepper>(opened.sheet, u"limitStepper"_qs);
        FolderListView* list = folderList(opened.sheet);
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Tab);
        QVERIFY(stepper->hasFocus());
        for (int i = 0; i < keys.size(); ++i) {
            QTest::keyClick(stepper, Qt::Key(keys.at(i)));
            QCOMPARE(stepper->value(), values.at(i));
        }
        QCOMPARE(stepper->accessibleName(), MailReadSheet::tr("%1 plus récents").arg(values.last()));
    }

    // Every opening starts afresh; the read button hands the choice to the model, which reads it.
    void readButton_handsTheChoiceToTheModel()
    {
        OpenedSheet opened;
        State& state = opened.state;
        MailReadSheet* sheet = opened.sheet;
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        QVERIFY(opened.listed());
        QVERIFY(clickFolder(sheet, QString(), QStringLiteral("Notes")));
        QTRY_VERIFY(readButton(sheet)->isEnabled());
        QCOMPARE(readButton(sheet)->toolTip(), QStringLiteral("Lire les 30 messages les plus récents"));
        QSignalSpy accepted(sheet, &QDialog::accepted);
        QTest::mouseClick(readButton(sheet), Qt::LeftButton);
        QCOMPARE(accepted.count(), 1);
        QCOMPARE(state.model.mailbox(), std::optional<QString>(QStringLiteral("Notes")));
        QCOMPARE(state.model.limit(), 30);
        QTRY_COMPARE_WITH_TIMEOUT(state.model.phase().kind(), MailReadModel::Phase::Kind::done, 60000);
        // The local folders' "Notes" was read.
        QCOMPARE(state.flow.sources()->source(), FlowSource::mail(QString(), QStringLiteral("Notes")));
        QCOMPARE(state.flow.items().size(), 1);
        delete sheet;

        auto* again = newSheet(state, &opened.host);
        QCOMPARE(stepper(again)->value(), 30);
        QCOMPARE(Testing::namedChild<DS::TokenLabel>(again, u"choiceText"_qs)->text(),
                 QStringLiteral("Aucun dossier choisi"));
        QVERIFY(!readButton(again)->isEnabled());
        QVERIFY(folderRow(again, QString(), QStringLiteral("Notes")) >= 0);
        QVERIFY(!chosen(again));
        delete again;
    }
};

QTEST_MAIN(MailReadSheetTest)
#include "tst_MailReadSheet.moc"
