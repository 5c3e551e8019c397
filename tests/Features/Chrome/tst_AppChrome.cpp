/*
 * Checks the window's sidebar and toolbar by sending them mouse, key, drag and activation events,
 * then reading back the models behind them and the pixels they draw. Tests that need widgets build
 * a fresh Chrome, which ties one flow model, one navigation model and an undo stack to the two
 * widgets, so no model state passes from one test to the next. The theme is shared by the whole
 * process, which is why tests that switch it to dark set it back to light at their end.
 * Chrome::show() has to succeed before keys, focus or active colours are checked, since these
 * depend on the window being the active one.
 */
#include "Core/Mail/MailReadingService.h"
#include "Core/Persistence/Defaults.h"
#include "Core/Persistence/PreferencesStore.h"
#include "Features/Chrome/ChromeSymbolButton.h"
#include "Features/Chrome/MainToolBar.h"
#include "Features/Chrome/NavigationModel.h"
#include "Features/Chrome/SidebarView.h"
#include "Features/Chrome/SourceMenuButton.h"
#include "Features/Flow/DemoMailbox.h"
#include "Features/Flow/FlowFilters.h"
#include "Features/Flow/FlowModel.h"
#include "Features/Flow/FlowReplies.h"
#include "Features/Flow/FlowSources.h"
#include "Features/Flow/MailReadModel.h"
#include "Features/Shared/DSButton.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/Theme.h"
#include "support/NamedChild.h"
#include "support/ViewRenders.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>
#include <QVBoxLayout>
#include <memory>

using namespace Corvelle;
using DS::Appearance;
using DS::Palette::Token;

// Stands at global scope because the macro specialises a template of Qt's global namespace. The
// test tables below carry Appearance values through QVariant.
Q_DECLARE_METATYPE(Corvelle::DS::Appearance)

namespace {

// A reading service that records each read it is asked for ("read <account>|<folder> <limit>") and finds
// the folder empty.
class RecordingReader final : public MailReadingService
{
public:
    // Nothing in the body suspends, so the call is noted by the time the body has run. Account
    // "Agence", folder "INBOX" and limit 30 give "read Agence|INBOX 30": the first arg() fills %1
    // and %2 together, the second fills %3.
    QCoro::Task<QList<ReadMessage>> recentMessages(QString account, QString mailbox, int limit, int, Progress,
                                                   std::stop_token) override
    {
        *calls << QStringLiteral("read %1|%2 %3").arg(account, mailbox).arg(limit);
        // The co_return is also what makes this function a coroutine; a plain return of a list
        // would not give a Task.
        co_return {};
    }

    // Not owned. It has to be set before the first read, which writes through it; Chrome points it
    // at its own readingCalls.
    QStringList* calls = nullptr;
};

// The main window's chrome over demonstration data: sidebar on the left, toolbar above an empty
// detail area, as the window lays them out.
struct Chrome
{
    // The order of the members matters, as they are destroyed in reverse: the window goes before
    // the models, taking the sidebar and toolbar with it while the models they were given still
    // exist. In the same way, preferences goes before the defaults it was built on.
    InMemoryDefaults defaults;
    std::unique_ptr<PreferencesStore> preferences;
    std::unique_ptr<FlowModel> flow;
    std::unique_ptr<NavigationModel> navigation;
    std::unique_ptr<SidebarModel> sidebarModel;
    QUndoStack undo;
    // The folder-reading model the source menu drives; its reads go to a reading service that records
    // them, into a flow of their own.
    MailReadModel readModel;
    // Kept apart from `flow`, so that a read started from the menu cannot change the messages the
    // other checks look at.
    FlowModel readTarget{DemoMailbox::items()};
    QObject readOwner;
    RecordingReader reader;
    // One log for both kinds of call, in the order they happen: "sheet" when the folder sheet is
    // asked for, "read ..." when the reader is called.
    QStringList readingCalls;
    std::unique_ptr<QWidget> window;
    // Sidebar and toolbar are borrowed pointers: adding them to the window's layouts makes them
    // its children, and the window deletes them.
    SidebarView* sidebar = nullptr;
    MainToolBar* toolbar = nullptr;

    // Builds from the models outwards, since each step hands the next one pointers to what already
    // exists. Several lambdas capture `this`, so a Chrome has to stay at the address where it was
    // built.
    Chrome()
    {
        preferences = std::make_unique<PreferencesStore>(defaults);
        // The store starts empty, so each toggle adds a favourite. They become entries 4 and 5 of
        // the source menu, where the empty account reads "Sur mon Mac" and the other keeps its
        // name, "Agence".
        preferences->toggleFavorite({QString(), QStringLiteral("Clients/2026")});
        preferences->toggleFavorite({QStringLiteral("Agence"), QStringLiteral("INBOX")});
        flow = std::make_unique<FlowModel>(DemoMailbox::items());
        navigation = std::make_unique<NavigationModel>(flow.get());
        navigation->start();
        reader.calls = &readingCalls;
        // Carries the model to drive, a function that makes the reading context when called, and a
        // function that asks for the folder sheet. The context holds plain pointers to members of
        // this Chrome.
        FolderReadingActions actions{&readModel,
                                     [this] {
                                         FlowContext context;
                                         context.owner = &readOwner;
                                         context.flowModel = &readTarget;
                                         context.reader = &reader;
                                         return context;
                                     },
                                     [this] { readingCalls << QStringLiteral("sheet"); }};
        window = std::make_unique<QWidget>();
        window->setAutoFillBackground(true);
        sidebarModel = std::make_unique<SidebarModel>(flow.get(), navigation.get());
        sidebar = new SidebarView(sidebarModel.get(), &undo);
        // With the window at 1000 px, this leaves 768 px for the toolbar and the detail area.
        sidebar->setFixedWidth(232);
        // Fixed functions for the full name and the login, so the drawn name is known to the
        // tests: the footer is expected to show "Marie" out of "DUPONT Marie".
        Testing::namedChild<SidebarFooterView>(sidebar, u"sidebarFooter"_qs)
            ->setNameSource([] { return QStringLiteral("DUPONT Marie"); },
                            [] { return QStringLiteral("mdupont"); });
        toolbar = new MainToolBar(navigation.get(), flow.get(), preferences.get(), actions);
        auto* detail = new QVBoxLayout;
        detail->setContentsMargins(0, 0, 0, 0);
        detail->setSpacing(0);
        detail->addWidget(toolbar);
        // The stretch takes the spare height and keeps the toolbar at the top of its column.
        detail->addStretch(1);
        auto* layout = new QHBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(sidebar);
        layout->addLayout(detail, 1);
        // The toolbar's button only changes the navigation model; this connection is what hides or
        // shows the column. With the sidebar as context object, it ends when the sidebar is
        // deleted.
        QObject::connect(navigation.get(), &NavigationModel::sidebarShownChanged, sidebar,
                         [this] { sidebar->setVisible(navigation->sidebarShown()); });
        window->resize(1000, 760);
    }

    // Returns false when the window is not exposed or not activated within Qt Test's default wait,
    // so callers wrap it in QVERIFY and stop there.
    bool show()
    {
        // Parks the pointer outside the window, which goes to 100,100, so that no row or button is
        // drawn as hovered.
        QCursor::setPos(QPoint(0, 0));
        window->move(100, 100);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            return false;
        window->activateWindow();
        return QTest::qWaitForWindowActive(window.get());
    }

    QListView* list() const { return Testing::namedChild<QListView>(sidebar, u"sidebarList"_qs); }
    SidebarFooterView* footer() const
    {
        return Testing::namedChild<SidebarFooterView>(sidebar, u"sidebarFooter"_qs);
    }
    FlowSearchField* searchField() const
    {
        return Testing::namedChild<FlowSearchField>(toolbar, u"searchField"_qs);
    }
    QLineEdit* searchEdit() const { return Testing::namedChild<QLineEdit>(toolbar, u"searchEdit"_qs); }
    SourceMenuButton* sourceMenu() const
    {
        return Testing::namedChild<SourceMenuButton>(toolbar, u"sourceMenuButton"_qs);
    }
    // Goes through the model's own lookup because headers take up rows too: row 0 is a header, so
    // a destination's position in its group is not its row number.
    QModelIndex row(const std::optional<Destination>& destination) const
    {
        return sidebarModel->index(sidebarModel->rowOf(destination), 0);
    }
    // The point is in viewport coordinates, so clicks and drags that use it must be sent to the
    // list's viewport and not to the list itself.
    QPoint centre(const std::optional<Destination>& destination) const
    {
        return list()->visualRect(row(destination)).center();
    }
    // An unknown id also gives toDecide, the same answer as for a message still to be decided.
    WorkState stateOf(const QString& id) const
    {
        for (const WorkItem& item : flow->items())
            if (item.id == id)
                return item.state;
        return WorkState::toDecide;
    }
};

// Delivers one drag event directly, without the platform's drag loop; a type other than Drop or
// DragEnter is sent as a move. A sequence has to start with DragEnter, because QApplication hands
// later moves and the drop to the widget that accepted the enter. The event does not own `data`,
// which the caller keeps alive during the call.
void sendDrag(QWidget* viewport, QEvent::Type type, const QPoint& pos, const QMimeData* data)
{
    if (type == QEvent::Drop) {
        QDropEvent drop(pos, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &drop);
    } else if (type == QEvent::DragEnter) {
        QDragEnterEvent enter(pos, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
    } else {
        QDragMoveEvent move(pos, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
    }
}

// Compares red, green and blue one by one, bounds included, and leaves alpha out. With the default
// tolerance an expected 250 accepts 247 to 253, and one channel outside its range is enough to
// fail.
bool near(QRgb actual, const QColor& expected, int tolerance = 3)
{
    return qAbs(qRed(actual) - expected.red()) <= tolerance &&
           qAbs(qGreen(actual) - expected.green()) <= tolerance &&
           qAbs(qBlue(actual) - expected.blue()) <= tolerance;
}

// The pixel of `box` that differs most from the background: the full colour of text drawn there.
QColor inkOf(const QImage& image, const QRect& box, const QColor& background)
{
    QColor best = background;
    // Starting below zero makes the first pixel win even at distance 0, so a box of plain
    // background returns a pixel of the image. An empty box skips both loops and returns
    // `background` itself.
    int bestDistance = -1;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The sum of the three channel differences, so a change of 10 in each channel counts
            // as 30.
            const int d = qAbs(c.red() - background.red()) + qAbs(c.green() - background.green()) +
                          qAbs(c.blue() - background.blue());
            // The strict comparison keeps the first of several equally distant pixels, going row
            // by row from the top left.
            if (d > bestDistance) {
                bestDistance = d;
                best = c;
            }
        }
    }
    return best;
}

} // namespace

// A macro and not a function because QVERIFY2 returns from the function it stands in: here a
// failure ends the test slot itself. The arguments appear more than once in the expansion, so they
// must have no side effects.
#define VERIFY_PIXEL(image, point, expected)                                                                 \
    QVERIFY2(near((image).pixel(point), (expected)),                                                         \
             qPrintable(QStringLiteral("got %1, expected %2")                                                \
                            .arg(QColor((image).pixel(point)).name(), QColor(expected).name())))

// Qt Test runs each slot by name. A slot ending in _data fills the table for the slot of the same
// name without the suffix, which then runs once per row and reads its values with QFETCH.
class TestAppChrome : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once, before the first test. Motion is reduced because pixels are read straight after a
    // change of state, and light is the setting the other tests start from.
    void initTestCase()
    {
        DS::Font::registerFonts();
        DS::Theme::instance().setReduceMotion(true);
        DS::Theme::instance().setSetting(DS::AppearanceSetting::light);
    }

    // Covers the four combinations of the two flags, each with its own text colour.
    void look_rowColours_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("inactive");
        QTest::addColumn<Token>("text");
        QTest::addRow("selected, active") << true << false << Token::text;
        QTest::addRow("selected, inactive") << true << true << Token::sidebarSelectedInactive;
        QTest::addRow("plain, active") << false << false << Token::sidebarText;
        QTest::addRow("plain, inactive") << false << true << Token::sidebarTextInactive;
    }
    void look_rowColours()
    {
        QFETCH(bool, selected);
        QFETCH(bool, inactive);
        QFETCH(Token, text);
        QCOMPARE(SidebarLook::rowText(selected, inactive), text);
        // The selected row keeps its fill in an inactive window; the hover shows only on other rows.
        QCOMPARE(SidebarLook::rowFill(selected, true), selected ? Token::sidebarSelection : Token::hover);
        // Without hover a plain row has no fill at all, expressed as nullopt. The token is wrapped
        // in std::optional so that both branches have a common type.
        QCOMPARE(SidebarLook::rowFill(selected, false),
                 selected ? std::optional(Token::sidebarSelection) : std::nullopt);
        // Secondary text depends on the window's state alone; whether the row is selected plays no
        // part.
        QCOMPARE(SidebarLook::secondaryText(inactive),
                 inactive ? Token::sidebarTextInactive : Token::sidebarHeader);
    }

    void look_fadesWhileRowsLieBelow_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<bool>("fades");
        // Value and maximum are those of the scroll bar. At 0 of 0 nothing can be scrolled, so the
        // list does not fade even though it stands at its top.
        QTest::addRow("everything fits") << 0 << 0 << false;
        QTest::addRow("top of a longer list") << 0 << 3 << true;
        QTest::addRow("part way down") << 2 << 3 << true;
        QTest::addRow("scrolled to the end") << 3 << 3 << false;
    }
    void look_fadesWhileRowsLieBelow()
    {
        QFETCH(int, value);
        QFETCH(int, maximum);
        QFETCH(bool, fades);
        QCOMPARE(SidebarLook::moreBelow(value, maximum), fades);
    }

    // In a window too low for every row, the current row lying in the bottom fade keeps its own look:
    // its selection is not faded into the column, as a disabled row would be.
    void sidebar_currentRowInsideTheFadeKeepsItsSelection_data()
    {
        QTest::addColumn<Appearance>("appearance");
        QTest::addRow("light") << Appearance::light;
        QTest::addRow("dark") << Appearance::dark;
    }
    void sidebar_currentRowInsideTheFadeKeepsItsSelection()
    {
        QFETCH(Appearance, appearance);
        // Set before the Chrome is built, so that its widgets are created and drawn under the
        // appearance being tested.
        DS::Theme::instance().setSetting(appearance == Appearance::dark ? DS::AppearanceSetting::dark
                                                                        : DS::AppearanceSetting::light);
        Chrome chrome;
        QVERIFY(chrome.show());
        chrome.navigation->setDestination(Destination::cleanup());
        // The list ends 20 px into the clean-up row: the row lies in the fade, the assistant's below.
        const QRect row = chrome.list()->visualRect(chrome.row(Destination::cleanup()));
        // How much the window must shrink. If the row starts at 400 in a viewport 600 high, the
        // list should end at 420, so the window loses 180; the footer keeps its height and the
        // list takes the whole loss.
        const int lower = chrome.list()->viewport()->height() - (row.top() + 20);
        chrome.window->resize(chrome.window->width(), chrome.window->height() - lower);
        // The layout may settle a little after the resize, hence the retry. It also proves that no
        // minimum height stopped the window on the way.
        QTRY_COMPARE(chrome.list()->viewport()->height(), row.top() + 20);
        const QScrollBar* scroll = chrome.list()->verticalScrollBar();
        // Makes sure there is a fade to test: if the list had nothing below, the pixel check would
        // pass without showing anything.
        QVERIFY(SidebarLook::moreBelow(scroll->value(), scroll->maximum()));

        const QImage image = chrome.window->grab().toImage().convertToFormat(QImage::Format_RGB32);
        image.save(ViewRenders::folder() + u"/sidebar-fade-current-"_qs +
                   ViewRenders::appearanceName(appearance) + u".png"_qs);
        // Asked for again, because the smaller viewport may have scrolled the list since the first
        // rectangle was taken.
        const QRect shown = chrome.list()->visualRect(chrome.row(Destination::cleanup()));
        // A point a few pixels inside the left end of the row's fill, half way down the row. mapTo
        // turns viewport coordinates into those of the window, which the grabbed image uses.
        const QPoint inSelected = chrome.list()->viewport()->mapTo(chrome.window.get(), shown.topLeft()) +
                                  QPoint(SidebarLook::columnPadding + 3, shown.height() / 2);
        VERIFY_PIXEL(image, inSelected, DS::Palette::resolve(Token::sidebarSelection, appearance));
        DS::Theme::instance().setSetting(DS::AppearanceSetting::light);
    }

    void sidebar_clickAndKeysChooseTheDestination()
    {
        Chrome chrome;
        QVERIFY(chrome.show());
        // Watches the model's signals while it lives and reports inconsistent rows or indexes as
        // failures of this test.
        QAbstractItemModelTester tester(chrome.sidebarModel.get(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);

        // Choosing a category also resets the queue to `all`, so the list shows that nature
        // whatever its state.
        QTest::mouseClick(chrome.list()->viewport(), Qt::LeftButton, {},
                          chrome.centre(Destination::ofNature(MailNature::invoice)));
        QCOMPARE(chrome.navigation->destination(), Destination::ofNature(MailNature::invoice));
        QCOMPARE(chrome.flow->filters()->queue(), WorkQueue::all);
        QCOMPARE(chrome.flow->filters()->natureFilter(), MailNature::invoice);

        // A header takes no click.
        QTest::mouseClick(chrome.list()->viewport(), Qt::LeftButton, {},
                          chrome.list()->visualRect(chrome.sidebarModel->index(0, 0)).center());
        QCOMPARE(chrome.navigation->destination(), Destination::ofNature(MailNature::invoice));

        chrome.list()->setFocus(Qt::TabFocusReason);
        // Places the keyboard row on "done". Down goes to the next row, noAction, and Return
        // chooses it, replacing the invoice category set by the click.
        chrome.list()->setCurrentIndex(chrome.row(Destination::ofQueue(WorkQueue::done)));
        QTest::keyClick(chrome.list(), Qt::Key_Down);
        QTest::keyClick(chrome.list(), Qt::Key_Return);
        QCOMPARE(chrome.navigation->destination(), Destination::ofQueue(WorkQueue::noAction));
        QTest::keyClick(chrome.list(), Qt::Key_Down); // over the header "Catégories"
        QTest::keyClick(chrome.list(), Qt::Key_Space);
        // Down has passed over the header to the first category, and Space chooses a row just as
        // Return does.
        QCOMPARE(chrome.navigation->destination(), Destination::ofNature(MailNature::clientRequest));
    }

    void sidebar_keyboardRowFollowsADestinationSetElsewhere()
    {
        Chrome chrome;
        QVERIFY(chrome.show());
        chrome.list()->setFocus(Qt::TabFocusReason);
        // Begins with a choice made by keys, from toProcess down to priority, so that the list has
        // a current row of its own to leave when the destination changes elsewhere.
        chrome.list()->setCurrentIndex(chrome.row(Destination::ofQueue(WorkQueue::toProcess)));
        QTest::keyClick(chrome.list(), Qt::Key_Down);
        QTest::keyClick(chrome.list(), Qt::Key_Return);
        QCOMPARE(chrome.navigation->destination(), Destination::ofQueue(WorkQueue::priority));

        // A compose request or the toolbar's button: the focus ring moves off the queue left behind, and
        // Return then keeps the assistant rather than going back to that queue.
        chrome.navigation->showAssistant();
        QCOMPARE(chrome.list()->currentIndex(), chrome.row(Destination::assistant()));
        QTest::keyClick(chrome.list(), Qt::Key_Return);
        QCOMPARE(chrome.navigation->destination(), Destination::assistant());
    }

    void sidebar_dropMovesIntoTheQueueWithOneUndoStep()
    {
        Chrome chrome;
        QVERIFY(chrome.show());
        QWidget* viewport = chrome.list()->viewport();
        // The first message listed is still to be decided, so moving it to "waiting" is a real
        // change and must leave one undo step.
        const QString id = chrome.flow->filters()->filteredItems(true).first().id;
        QCOMPARE(chrome.stateOf(id), WorkState::toDecide);
        QMimeData data;
        // The drag carries the message's id as plain text, and the drop finds the message by it.
        data.setText(id);

        const QPoint waiting = chrome.centre(Destination::ofQueue(WorkQueue::waiting));
        const QPoint priority = chrome.centre(Destination::ofQueue(WorkQueue::priority));
        sendDrag(viewport, QEvent::DragEnter, waiting, &data);
        QCOMPARE(chrome.navigation->dropTarget(), WorkQueue::waiting);
        // The row's highlight comes from the navigation model's drop target, read through the
        // sidebar model, so both have to agree.
        QVERIFY(chrome.row(Destination::ofQueue(WorkQueue::waiting))
                    .data(SidebarModel::DropHighlightRole)
                    .toBool());
        sendDrag(viewport, QEvent::DragMove, priority, &data); // no highlight on other rows
        QCOMPARE(chrome.navigation->dropTarget(), std::nullopt);

        sendDrag(viewport, QEvent::Drop, priority, &data);
        // "Priority" is a view that takes no drop: the message keeps its state and the undo stack
        // stays empty.
        QCOMPARE(chrome.stateOf(id), WorkState::toDecide);
        QCOMPARE(chrome.undo.count(), 0);

        // A new drag.
        sendDrag(viewport, QEvent::DragEnter, waiting, &data);
        sendDrag(viewport, QEvent::Drop, waiting, &data);
        // The drop ends the highlight as well; otherwise the row would stay lit after the drag.
        QCOMPARE(chrome.navigation->dropTarget(), std::nullopt);
        QCOMPARE(chrome.stateOf(id), WorkState::waiting);
        QCOMPARE(chrome.undo.count(), 1);
        QCOMPARE(chrome.undo.undoText(), u"Déplacer vers « En attente »"_qs);

        // Dropping it again changes nothing and registers nothing.
        sendDrag(viewport, QEvent::DragEnter, waiting, &data);
        sendDrag(viewport, QEvent::Drop, waiting, &data);
        QCOMPARE(chrome.undo.count(), 1);

        chrome.undo.undo();
        QCOMPARE(chrome.stateOf(id), WorkState::toDecide);
        // As after a move from the list or the reader: the undone step leaves no redo behind.
        QVERIFY(!chrome.undo.canRedo());
        // A QUndoStack normally keeps an undone command for redo, with the count still at 1. Zero
        // shows that the command has left the stack, so the redo() below has nothing to run.
        QCOMPARE(chrome.undo.count(), 0);
        chrome.undo.redo();
        QCOMPARE(chrome.stateOf(id), WorkState::toDecide);
    }

    void sidebar_footerShowsTheFirstNameAndOpensTheSettings()
    {
        Chrome chrome;
        QVERIFY(chrome.show());
        // "DUPONT Marie" shows as the first name alone: the footer draws what it draws for "Marie".
        SidebarFooterView* footer = chrome.footer();
        // Taken before drawnFor is used, since that replaces the footer's name source for the rest
        // of the test.
        const QImage shown = footer->grab().toImage();
        // Keeps the login the same in each call, so that two pictures can differ only by what the
        // full name changes.
        const auto drawnFor = [footer](const QString& fullName) {
            footer->setNameSource([fullName] { return fullName; }, [] { return u"mdupont"_qs; });
            return footer->grab().toImage();
        };
        QCOMPARE(drawnFor(u"Marie"_qs), shown);
        // The counter-check: a footer that drew no name at all would pass the comparison above but
        // not this one.
        QVERIFY(drawnFor(u"DUPONT"_qs) != shown);
        QSignalSpy settings(chrome.sidebar, &SidebarView::settingsRequested);
        ChromeSymbolButton* gear =
            Testing::namedChild<ChromeSymbolButton>(chrome.sidebar, u"settingsButton"_qs);
        QVERIFY(gear);
        QCOMPARE(gear->accessibleName(), u"Paramètres"_qs);
        QTest::mouseClick(gear, Qt::LeftButton);
        QCOMPARE(settings.count(), 1);
    }

    void toolbar_itemsFollowTheDestination()
    {
        Chrome chrome;
        QVERIFY(chrome.show());
        MainToolBar* bar = chrome.toolbar;
        QVERIFY(Testing::namedChild<SourceMenuButton>(bar, u"sourceMenuButton"_qs)->isVisible());
        QVERIFY(Testing::namedChild<FlowSearchField>(bar, u"searchField"_qs)->isVisible());

        // The clean-up page has no flow to search or to feed, so the source menu and the search
        // field go while the two general buttons stay.
        chrome.navigation->setDestination(Destination::cleanup());
        QVERIFY(!Testing::namedChild<SourceMenuButton>(bar, u"sourceMenuButton"_qs)->isVisible());
        QVERIFY(!Testing::namedChild<FlowSearchField>(bar, u"searchField"_qs)->isVisible());
        QVERIFY(Testing::namedChild<ChromeSymbolButton>(bar, u"sidebarToggle"_qs)->isVisible());
        QVERIFY(Testing::namedChild<DS::DSButton>(bar, u"assistantButton"_qs)->isVisible());

        // Ctrl+F does nothing away from the flow; Ctrl+J opens the assistant from everywhere.
        QTest::keyClick(chrome.window.get(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(!Testing::namedChild<QLineEdit>(bar, u"searchEdit"_qs)->hasFocus());
        QTest::keyClick(chrome.window.get(), Qt::Key_J, Qt::ControlModifier);
        QCOMPARE(chrome.navigation->destination(), Destination::assistant());
        // Created once the assistant is already shown: the second Ctrl+J must then emit no change
        // at all.
        QSignalSpy changed(chrome.navigation.get(), &NavigationModel::destinationChanged);
        QTest::keyClick(chrome.window.get(), Qt::Key_J, Qt::ControlModifier);
        QCOMPARE(changed.count(), 0);

        chrome.navigation->setDestination(Destination::ofQueue(WorkQueue::done));
        QVERIFY(Testing::namedChild<FlowSearchField>(bar, u"searchField"_qs)->isVisible());
        QVERIFY(!Testing::namedChild<QLineEdit>(bar, u"searchEdit"_qs)
                     ->hasFocus()); // coming back does not focus the field
        QTest::keyClick(chrome.window.get(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(Testing::namedChild<QLineEdit>(bar, u"searchEdit"_qs)->hasFocus());

        QTest::mouseClick(Testing::namedChild<DS::DSButton>(bar, u"assistantButton"_qs), Qt::LeftButton);
        QCOMPARE(chrome.navigation->destination(), Destination::assistant());
    }

    void toolbar_sidebarToggleFlipsTheColumn()
    {
        Chrome chrome;
        QVERIFY(chrome.show());
        ChromeSymbolButton* toggle =
            Testing::namedChild<ChromeSymbolButton>(chrome.toolbar, u"sidebarToggle"_qs);
        QCOMPARE(toggle->accessibleName(), u"Masquer la barre latérale"_qs);
        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(!chrome.navigation->sidebarShown());
        // Goes through the whole chain: the click changes the navigation model, and its signal
        // hides the column.
        QVERIFY(!chrome.sidebar->isVisible());
        // The accessible name stays the same whether the column is shown or hidden.
        QCOMPARE(toggle->accessibleName(), u"Masquer la barre latérale"_qs);
        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(chrome.navigation->sidebarShown());
    }

    // The toolbar's sidebar button, the sidebar's gear and the mailbox menu button act on a click
    // without taking the keys from where they were; Tab reaches each of them.
    void chromeButtons_takeFocusByTabOnly_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addRow("sidebar button") << u"sidebarToggle"_qs;
        QTest::addRow("gear") << u"settingsButton"_qs;
        QTest::addRow("mailbox menu") << u"sourceMenuButton"_qs;
    }
    void chromeButtons_takeFocusByTabOnly()
    {
        QFETCH(QString, name);
        Chrome chrome;
        QVERIFY(chrome.show());
        // Searched from the window, since the buttons under test are spread over the sidebar and
        // the toolbar.
        auto* button = Testing::namedChild<QAbstractButton>(chrome.window.get(), name);
        QListView* list = chrome.list();

        list->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(list->hasFocus());
        // Each Tab goes to the widget that holds the focus at that moment, because the focus moves
        // with every step. The limit of 20 ends the loop when the button is never reached, and the
        // check after it then fails.
        for (int step = 0; step < 20 && !button->hasFocus(); ++step)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(button->hasFocus());

        // A press is where a click would take the focus: the list keeps it.
        list->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(list->hasFocus());
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        // Press and release are sent apart so that the focus can be checked between them; the
        // click is complete only after the release.
        QTest::mousePress(button, Qt::LeftButton);
        QVERIFY(!button->hasFocus());
        QVERIFY(list->hasFocus());
        QTest::mouseRelease(button, Qt::LeftButton);
        QCOMPARE(clicked.size(), 1);
        // The click on the mailbox button opens its menu, which would otherwise stay open as the
        // test ends.
        if (auto* menu = button->findChild<QMenu*>())
            menu->close();
    }

    void toolbar_searchFieldIsBoundToTheFlow()
    {
        Chrome chrome;
        QVERIFY(chrome.show());
        FlowSearchField* field = chrome.searchField();
        // isHidden() tells whether the button itself was hidden, whatever the state of the widgets
        // around it.
        QVERIFY(Testing::namedChild<ChromeSymbolButton>(field, u"clearSearchButton"_qs)->isHidden());
        chrome.searchEdit()->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(chrome.searchEdit(), u"f"_qs);
        QCOMPARE(chrome.flow->filters()->searchText(), u"f"_qs);
        QVERIFY(!Testing::namedChild<ChromeSymbolButton>(field, u"clearSearchButton"_qs)->isHidden());

        QTest::mouseClick(Testing::namedChild<ChromeSymbolButton>(field, u"clearSearchButton"_qs),
                          Qt::LeftButton);
        QCOMPARE(chrome.flow->filters()->searchText(), QString());
        QVERIFY(Testing::namedChild<ChromeSymbolButton>(field, u"clearSearchButton"_qs)->isHidden());
        QVERIFY(chrome.searchEdit()->hasFocus()); // clearing leaves the focus where it was

        // The count with an empty search, the reference for the blank text typed next.
        const int all = int(chrome.flow->filters()->filteredItems(true).size());
        // Three spaces are text to the field, so the clear button appears, but the filter ignores
        // blank text and the list keeps its full length.
        QTest::keyClicks(chrome.searchEdit(), u"   "_qs);
        QVERIFY(!Testing::namedChild<ChromeSymbolButton>(field, u"clearSearchButton"_qs)->isHidden());
        QCOMPARE(chrome.flow->filters()->filteredItems(true).size(), all);

        // The model's text comes back into the field (after a visit elsewhere, for instance).
        chrome.flow->filters()->setSearchText(u"facture"_qs);
        QCOMPARE(chrome.searchEdit()->text(), u"facture"_qs);
    }

    void sourceMenu_opensWithTheCurrentEntries()
    {
        Chrome chrome;
        QVERIFY(chrome.show());
        SourceMenuButton* button = chrome.sourceMenu();
        QMenu* menu = Testing::namedChild<QMenu>(button, u"sourceMenu"_qs);
        QCOMPARE(button->accessibleName(), u"Démo · données fictives"_qs);
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(menu->isVisible());
        QStringList texts;
        for (QAction* action : menu->actions())
            texts << action->text();
        // The headings are actions too, so they count in the positions used below: 2 asks for the
        // folder sheet, 5 reads the second favourite and 7 simulates a message. An added entry or
        // separator would shift them.
        QCOMPARE(texts, (QStringList{u"Source des messages"_qs, u"Démo : 50 mails fictifs"_qs,
                                     u"Lire un dossier de Mail…"_qs, u"Favoris"_qs,
                                     u"Lire « Clients/2026 » · Sur mon Mac"_qs, u"Lire « INBOX » · Agence"_qs,
                                     u"Démo · analyse simulée · aucun envoi"_qs,
                                     u"Simuler un nouveau message dans la conversation"_qs,
                                     u"Réinitialiser les 50 messages"_qs}));
        QVERIFY(!menu->actions().at(7)->isEnabled()); // nothing open in the reader
        // trigger() runs the action without a click, so the menu does not close by itself and is
        // closed explicitly further down.
        menu->actions().at(2)->trigger();
        QCOMPARE(chrome.readingCalls, QStringList{u"sheet"_qs});
        menu->actions().at(5)->trigger();
        // mid(1) leaves out the "sheet" entry already checked. The read has passed from the menu
        // through the reading model to the recording reader, with the favourite's account and
        // folder and a limit of 30.
        QCOMPARE(chrome.readingCalls.mid(1), QStringList{u"read Agence|INBOX 30"_qs});
        menu->close();

        // The title follows the source.
        QVERIFY(chrome.flow->sources()->useMail(u"Acc"_qs, u"Archives"_qs, {}, QDateTime::currentDateTime()));
        QCOMPARE(button->accessibleName(), u"Mail · Archives"_qs);
    }

    void renders_data()
    {
        QTest::addColumn<Appearance>("appearance");
        QTest::addRow("light") << Appearance::light;
        QTest::addRow("dark") << Appearance::dark;
    }
    void renders()
    {
        QFETCH(Appearance, appearance);
        const QString name = appearance == Appearance::dark ? u"dark"_qs : u"light"_qs;
        DS::Theme::instance().setSetting(appearance == Appearance::dark ? DS::AppearanceSetting::dark
                                                                        : DS::AppearanceSetting::light);
        Chrome chrome;
        chrome.flow->filters()->setFocusedID(chrome.flow->items().first().id);
        QVERIFY(chrome.show());
        // Lights up the "done" row as during a drag, so the saved picture shows that state too.
        chrome.navigation->setDropTarget(WorkQueue::done);

        // RGB32 has no alpha, so the pixels are plain colours. The points below are widget
        // coordinates used as image pixels, which match when the device pixel ratio is 1.
        const QImage image = chrome.window->grab().toImage().convertToFormat(QImage::Format_RGB32);
        image.save(ViewRenders::folder() + u"/app-chrome-"_qs + name + u".png"_qs);
        auto colour = [&](Token token) { return DS::Palette::resolve(token, appearance); };
        const QPoint sidebarOrigin = chrome.sidebar->mapTo(chrome.window.get(), QPoint(0, 0));
        // Column background below the last row, above the footer.
        VERIFY_PIXEL(image, sidebarOrigin + QPoint(4, chrome.footer()->y() - 4), colour(Token::sidebar));
        // The selected row ("À traiter") near its left end, inside the rounded fill.
        const QRect selected =
            chrome.list()->visualRect(chrome.row(Destination::ofQueue(WorkQueue::toProcess)));
        // The same point as in the fade test: just past the column's padding, left of the row's
        // text.
        const QPoint inSelected = chrome.list()->viewport()->mapTo(chrome.window.get(), selected.topLeft()) +
                                  QPoint(SidebarLook::columnPadding + 3, selected.height() / 2);
        VERIFY_PIXEL(image, inSelected, colour(Token::sidebarSelection));
        // The search field's fill, right of the clear button's place.
        const QPoint inSearch = chrome.searchField()->mapTo(chrome.window.get(), QPoint(200, 4));
        VERIFY_PIXEL(image, inSearch, colour(Token::raised));
        // The toolbar's background.
        VERIFY_PIXEL(image,
                     chrome.toolbar->mapTo(chrome.window.get(), QPoint(chrome.toolbar->width() / 2, 4)),
                     colour(Token::background));

        // The open source menu, and the chrome of an inactive window.
        SourceMenuButton* button = chrome.sourceMenu();
        QMenu* menu = Testing::namedChild<QMenu>(button, u"sourceMenu"_qs);
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(menu->isVisible());
        menu->grab().save(ViewRenders::folder() + u"/source-menu-"_qs + name + u".png"_qs);
        menu->close();

        // A second top-level window takes the activation away from the chrome. Being declared
        // later, it is also destroyed first.
        QWidget other;
        other.resize(50, 50);
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QVERIFY(!chrome.window->isActiveWindow());
        // The picture of the active window stays in `image`, so the two states can be compared at
        // the end.
        const QImage inactive = chrome.window->grab().toImage().convertToFormat(QImage::Format_RGB32);
        inactive.save(ViewRenders::folder() + u"/app-chrome-inactive-"_qs + name + u".png"_qs);
        // The sidebar toggle's symbol is drawn in the inactive colour: its thin strokes come near it, far
        // from the active one.
        auto* toggle = Testing::namedChild<ChromeSymbolButton>(chrome.toolbar, u"sidebarToggle"_qs);
        const QRect toggleBox(toggle->mapTo(chrome.window.get(), QPoint(0, 0)), toggle->size());
        // The button's corner pixel serves as background, as the symbol does not reach that far.
        const QColor toggleInk = inkOf(inactive, toggleBox, inactive.pixelColor(toggleBox.topLeft()));
        const auto distance = [](const QColor& a, const QColor& b) {
            return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue());
        };
        // Thin strokes are blended with the background and may not reach the full colour, hence a
        // margin: 36 over three channels is about 12 in each. The next check keeps the ink more
        // than 100 away from the active colour, so the two cannot be confused.
        QVERIFY2(distance(toggleInk, colour(Token::sidebarTextInactive)) <= 36, qPrintable(toggleInk.name()));
        QVERIFY2(distance(toggleInk, colour(Token::sidebarText)) > 100, qPrintable(toggleInk.name()));
        // The strongest ink of the footer's name is the inactive colour.
        const QRect nameBox(chrome.footer()->mapTo(chrome.window.get(), QPoint(46, 14)), QSize(50, 24));
        // The letters are thick enough to hold at least one pixel of the pure text colour, so an
        // exact comparison works here, without the margin the symbol needs.
        QCOMPARE(inkOf(inactive, nameBox, colour(Token::sidebar)), colour(Token::sidebarTextInactive));
        QCOMPARE(inkOf(image, nameBox, colour(Token::sidebar)), colour(Token::sidebarText));
        DS::Theme::instance().setSetting(DS::AppearanceSetting::light);
    }

    // What the window shows on screen (not a fresh rendering) follows its activation both ways: the
    // footer's name and gear, and the toolbar's chrome, are drawn again when the window is deactivated
    // and activated, not only at the next repaint that something else asks for.
    void chrome_onScreenFollowsTheWindowsActivation()
    {
        DS::Theme::instance().setSetting(DS::AppearanceSetting::light);
        Chrome chrome;
        QVERIFY(chrome.show());
        auto colour = [](Token token) { return DS::Palette::resolve(token, Appearance::light); };
        // Lets pending paint events run, then copies what the screen holds. QWidget::grab() would
        // draw the widgets anew and so hide a repaint that was never asked for.
        const auto onScreen = [&chrome] {
            QCoreApplication::processEvents();
            return chrome.window->screen()->grabWindow(chrome.window->winId()).toImage();
        };
        // Gives a rectangle in window coordinates: without a box, the whole widget; with one, that
        // part of it, measured from the widget's own corner.
        const auto boxOf = [&chrome](const QWidget* w, QRect box = {}) {
            return QRect(w->mapTo(chrome.window.get(), box.isNull() ? QPoint() : box.topLeft()),
                         box.isNull() ? w->size() : box.size());
        };
        SidebarFooterView* footer = chrome.footer();
        const QRect name = boxOf(footer, QRect(46, 14, 50, 24));
        const QRect gear = boxOf(Testing::namedChild<QWidget>(footer, u"settingsButton"_qs));
        // The source menu's title, left of its chevron.
        SourceMenuButton* source = chrome.sourceMenu();
        const QRect title = boxOf(source, QRect(2, 2, 40, source->height() - 4));
        const QColor background = colour(Token::background);
        const QColor sidebar = colour(Token::sidebar);
        QImage shown = onScreen();
        QCOMPARE(inkOf(shown, name, sidebar), colour(Token::sidebarText));
        QCOMPARE(inkOf(shown, gear, sidebar), colour(Token::sidebarText));
        QCOMPARE(inkOf(shown, title, background), colour(Token::text));

        QWidget other;
        other.resize(50, 50);
        // Overlaps only the empty detail area. The chrome stands at 100,100, so this window falls
        // about 600 px right and 600 px down inside it, beyond the 232 px sidebar and far below
        // the toolbar, and covers none of the three boxes being read.
        other.move(700, 700);
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        // The chrome may learn of its deactivation a little after the other window becomes active,
        // hence the retry.
        QTRY_VERIFY(!chrome.window->isActiveWindow());
        shown = onScreen();
        QCOMPARE(inkOf(shown, name, sidebar), colour(Token::sidebarTextInactive));
        QCOMPARE(inkOf(shown, gear, sidebar), colour(Token::sidebarTextInactive));
        QCOMPARE(inkOf(shown, title, background), colour(Token::sidebarTextInactive));

        // The way back matters as much: the same three boxes must return to their active colours.
        chrome.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(chrome.window.get()));
        shown = onScreen();
        QCOMPARE(inkOf(shown, name, sidebar), colour(Token::sidebarText));
        QCOMPARE(inkOf(shown, gear, sidebar), colour(Token::sidebarText));
        QCOMPARE(inkOf(shown, title, background), colour(Token::text));
    }
};

// Creates the QApplication and runs the slots in the order they are declared. The moc output is
// included here because a class with Q_OBJECT is defined in this .cpp and not in a header.
QTEST_MAIN(TestAppChrome)
#include "tst_AppChrome.moc"
