/*
 * Drives the flow workspace widget with synthetic clicks, keys and divider drags, then reads the
 * outcome back from the flow model, the undo stack, the preferences and the widgets themselves.
 * Each test builds its own Fixture, which shows a workspace over a FlowModel and captures the
 * FlowActions that the workspace gives its reader. Commands go in either through those captured
 * actions, as a reader would send them, or through controls found by object name. Dialogs and
 * popups appear and vanish on the event loop, so checks on them poll, while checks on model state
 * mostly follow at once.
 */
#include "Core/Persistence/Defaults.h"
#include "Core/Persistence/PreferencesStore.h"
#include "Features/Flow/DemoMailbox.h"
#include "Features/Flow/FlowFilters.h"
#include "Features/Flow/FlowModel.h"
#include "Features/Flow/FlowPresentation.h"
#include "Features/Flow/FlowReplies.h"
#include "Features/Flow/FlowWorkspaceView.h"
#include "Features/Flow/MessageListView.h"
#include "Features/Flow/ReaderPane.h"
#include "Features/Shared/DSButton.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/MenuButtons.h"
#include "FlowFixtures.h"
#include "support/NamedChild.h"
#include "support/ViewRenders.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QSignalSpy>
#include <QUndoStack>
#include <QtTest>

using namespace Corvelle;
using namespace Corvelle::FlowFixtures;

namespace {

// Member order matters here: preferences is built on defaults, and workspace keeps pointers to
// flow, preferences and undo. Because workspace is declared after them, it is destroyed before
// them.
struct Fixture
{
    // A test may pass its own parts, but a makeReader among them replaces the capturing one and
    // leaves actions() empty. The default factory captures this, so the fixture has to stay at the
    // address where it was built.
    explicit Fixture(QList<WorkItem> items, int width = 1000, FlowWorkspaceView::Parts parts = {})
        : flow(std::move(items)), preferences(defaults)
    {
        // The flow's own reader, keeping the actions that the workspace hands it.
        if (!parts.makeReader) {
            parts.makeReader = [this](const FlowActions& given, QWidget* parent) {
                m_actions = given;
                return new ReaderPane(&flow, given, parent);
            };
        }
        workspace = std::make_unique<FlowWorkspaceView>(&flow, &preferences, &undo, std::move(parts));
        workspace->resize(width, 600);
        workspace->show();
        // A QVERIFY here would only leave the constructor and let the test run on, so the result
        // is kept for the test to check first.
        ok = QTest::qWaitForWindowExposed(workspace.get());
    }
    // Falls back to toDecide when no item has this id, which is also the state of an undecided
    // item.
    WorkState stateOf(const char* id) const
    {
        for (const WorkItem& w : flow.items()) {
            if (w.id == QLatin1String(id))
                return w.state;
        }
        return WorkState::toDecide;
    }
    // The time-slot prompt open over the workspace, if any.
    QDialog* slotPrompt() const { return Testing::newestChild<QDialog>(workspace.get(), u"slotPrompt"_qs); }
    // Searches inside the open prompt, so it is meant for use while slotPrompt() finds one.
    QLineEdit* slotsField() const { return Testing::namedChild<QLineEdit>(slotPrompt(), u"slotsField"_qs); }
    MessageListView* list() const
    {
        return Testing::namedChild<MessageListView>(workspace.get(), u"messageList"_qs);
    }
    // The workspace's actions, as it handed them to the reader (and to the list).
    const FlowActions& actions() const { return m_actions; }
    MessageRowsView* rows() const { return Testing::namedChild<MessageRowsView>(list(), u"messageRows"_qs); }

    FlowModel flow;
    InMemoryDefaults defaults;
    PreferencesStore preferences;
    QUndoStack undo;
    std::unique_ptr<FlowWorkspaceView> workspace;

    int listWidth() const
    {
        return Testing::namedChild<QWidget>(workspace.get(), u"messageList"_qs)->width();
    }
    bool ok = false;
    // Filled while the workspace is being constructed, when it calls the default makeReader.
    FlowActions m_actions;
};

// The shown one of the controls named `name` (the reader keeps a row of each layout, hidden but one).
using Testing::shownChild;

// Chooses the entries of `path` one menu after the other, with the pointer, as a user does.
void choose(QMenu* menu, const QStringList& path)
{
    for (const QString& text : path) {
        // A failed check returns from this helper alone. The test is marked as failed, yet its
        // caller carries on with the next statement.
        QVERIFY(menu);
        // The first menu opens from the caller's click and a submenu from the previous turn's
        // click, so neither can be assumed visible yet.
        QTRY_VERIFY(menu->isVisible());
        QAction* entry = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->text() == text)
                entry = action;
        }
        QVERIFY2(entry, qPrintable(text));
        // Null for an entry without a submenu. If the path still has names after such an entry,
        // the check at the top of the next turn fails instead of clicking on nothing.
        QMenu* next = entry->menu();
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
        menu = next;
    }
}

} // namespace

// Qt Test runs the private slots in declaration order, and a slot with a matching _data function
// once per row. Fixtures are local to a run, so model, preferences and undo stack start fresh,
// while the font and theme settings carry over.
class FlowWorkspaceViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the first test, so the fonts and the reduced motion are in place for every
    // workspace built later.
    void initTestCase()
    {
        DS::Font::registerFonts();
        DS::Theme::instance().setReduceMotion(true);
    }

    void listWidth_followsTheOfferedWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("list");
        QTest::addRow("1000") << 1000 << 420;
        QTest::addRow("700") << 700 << 320;
        QTest::addRow("600") << 600 << 260;
    }
    void listWidth_followsTheOfferedWidth()
    {
        QFETCH(int, width);
        QFETCH(int, list);
        Fixture f(sample(), width);
        QVERIFY(f.ok);
        QCOMPARE(f.listWidth(), list);
        // List, one pixel in between and reader must fill the width exactly: 1000 leaves 579 for
        // the reader, 700 leaves 379 and 600 leaves 339.
        QCOMPARE(Testing::namedChild<QWidget>(f.workspace.get(), u"reader"_qs)->width(), width - list - 1);
    }

    void dividerDrag_savesTheLastClampedWidth()
    {
        Fixture f(sample());
        QVERIFY(f.ok);
        auto* divider = Testing::namedChild<PaneDivider>(f.workspace.get(), u"paneDivider"_qs);
        // Pressing at half the handle's width makes the offsets added below equal to the pointer's
        // travel.
        const QPoint centre(PaneDivider::handleWidth / 2, 100);
        QTest::mousePress(divider, Qt::LeftButton, {}, centre);
        QTest::mouseRelease(divider, Qt::LeftButton, {}, centre); // no movement: nothing saved
        // An empty optional means the key was never written, which a comparison of widths could
        // not tell from a saved default.
        QCOMPARE(f.defaults.doubleValue(QStringLiteral("flow.listWidth")), std::optional<double>());

        QTest::mousePress(divider, Qt::LeftButton, {}, centre);
        QTest::mouseMove(divider, centre + QPoint(50, 0));
        QCOMPARE(f.listWidth(), 470);
        // The divider already sits 50 pixels to the right, so the pointer is now 50 + 450 = 500
        // from where it was pressed. That asks for 420 + 500 = 920, and the list stops at 620.
        QTest::mouseMove(divider,
                         centre + QPoint(50 + 400, 0)); // relative to the moved divider: far past the end
        QCOMPARE(f.listWidth(), 620);
        // The release comes at another point beyond the limit. It must neither move the list again
        // nor save an unclamped width.
        QTest::mouseRelease(divider, Qt::LeftButton, {}, centre + QPoint(400, 0));
        QCOMPARE(f.preferences.flowListWidth(), 620.0);
        QCOMPARE(f.listWidth(), 620);
    }

    void move_registersOneUndoStepWhenSomethingChanged()
    {
        QList<WorkItem> items = sample();
        // The two messages start in different states, so undoing their joint move has to restore
        // each one's own state, not a common one.
        items[1].state = WorkState::waiting;
        Fixture f(items);
        QVERIFY(f.ok);
        f.flow.filters()->setQueue(WorkQueue::all);
        f.actions().moveTo({QStringLiteral("a"), QStringLiteral("b")}, WorkState::done);
        QCOMPARE(f.undo.count(), 1);
        QCOMPARE(f.undo.undoText(), QStringLiteral("Marquer traité"));
        // A move that changes nothing must not push a step, or the next undo would appear to do
        // nothing.
        f.actions().moveTo({QStringLiteral("a")}, WorkState::done); // already there
        QCOMPARE(f.undo.count(), 1);
        f.undo.undo();
        QCOMPARE(f.stateOf("a"), WorkState::toDecide);
        QCOMPARE(f.stateOf("b"), WorkState::waiting);
        // An undone move leaves the stack altogether instead of waiting for a redo: the count
        // drops from 1 to 0.
        QVERIFY(!f.undo.canRedo());
        QCOMPARE(f.undo.count(), 0);
        // The step's title depends on the target state: done gives "Marquer traité", waiting the
        // general "Changer d'état".
        f.actions().moveTo({QStringLiteral("c")}, WorkState::waiting);
        QCOMPARE(f.undo.undoText(), QStringLiteral("Changer d'état"));
    }

    void keyE_inTheList_isUndoable()
    {
        Fixture f(sample());
        QVERIFY(f.ok);
        // The focus is set in the model and the key is sent straight to the rows, so the test
        // needs neither a click nor an active window.
        f.flow.filters()->setFocusedID(QStringLiteral("b"));
        QTest::keyClick(f.rows(), Qt::Key_E);
        QCOMPARE(f.stateOf("b"), WorkState::done);
        QCOMPARE(f.undo.undoText(), QStringLiteral("Marquer traité"));
    }

    void slotRequest_asksFirst_andCancelChangesNothing()
    {
        Fixture f(sample());
        QVERIFY(f.ok);
        f.flow.replies()->setValidatedSlots(QStringLiteral("mardi 10 h"));
        f.flow.filters()->setSelection({QStringLiteral("a")});
        // Without an id the request is for the ticked messages, here "a". It has to stop at the
        // prompt before touching the replies model.
        f.actions().requestReply(ReplyIntent::proposeSlots, std::nullopt);
        QDialog* prompt = f.slotPrompt();
        QVERIFY(prompt);
        QTRY_VERIFY(prompt->isVisible());
        QCOMPARE(f.slotsField()->text(), QStringLiteral("mardi 10 h"));
        f.slotsField()->setText(QStringLiteral("jeudi"));
        QTest::keyClick(f.slotsField(), Qt::Key_Return); // no default button
        QVERIFY(prompt->isVisible());
        QTest::keyClick(f.slotsField(), Qt::Key_Escape);
        // Closing also has to remove the dialog from the workspace's children, which may happen
        // later on the event loop, hence the polling.
        QTRY_VERIFY(!f.slotPrompt());
        QCOMPARE(f.flow.replies()->validatedSlots(), QStringLiteral("mardi 10 h"));
        // Not the proposeSlots that was asked for: the intent, like the edited text "jeudi", must
        // not reach the model when the prompt is cancelled.
        QCOMPARE(f.flow.replies()->batchIntent(), ReplyIntent::acknowledge);
        QVERIFY(!f.flow.replies()->isReviewing());
    }

    void slotRequest_prepareWithAnEmptyField()
    {
        Fixture f(sample());
        QVERIFY(f.ok);
        f.flow.replies()->setValidatedSlots(QStringLiteral("mardi 10 h"));
        f.flow.filters()->setSelection({QStringLiteral("a")});
        f.actions().requestReply(ReplyIntent::proposeSlots,
                                 QStringLiteral("c")); // one message: the ticks are ignored
        QDialog* prompt = f.slotPrompt();
        QVERIFY(prompt);
        f.slotsField()->clear();
        QTest::mouseClick(Testing::namedChild<QAbstractButton>(prompt, u"slotsPrepare"_qs), Qt::LeftButton);
        // An empty field is a valid answer and replaces the remembered "mardi 10 h"; it is not
        // taken as "keep the old slots".
        QCOMPARE(f.flow.replies()->validatedSlots(), QString());
        QCOMPARE(f.flow.replies()->batchIntent(), ReplyIntent::proposeSlots);
        QVERIFY(f.flow.replies()->isReviewing());
        // The message may end up proposed or excluded, and the test accepts both. A total of 1
        // shows that the ticked "a" was not added, and guarantees that the first() below has an
        // element.
        QCOMPARE(f.flow.replies()->proposals().size() + f.flow.replies()->exclusions().size(), 1);
        QCOMPARE(f.flow.replies()->proposals().isEmpty() ? f.flow.replies()->exclusions().first().id
                                                         : f.flow.replies()->proposals().first().id,
                 QStringLiteral("c"));
    }

    void reviewSheet_followsTheReview()
    {
        FlowWorkspaceView::Parts parts;
        // Only the sheet's factory is set, so the fixture still supplies its capturing reader and
        // actions() works.
        parts.makeReviewSheet = [](QWidget* parent) {
            auto* sheet = new QDialog(parent);
            sheet->setObjectName(QStringLiteral("reviewSheet"));
            return sheet;
        };
        Fixture f(sample(), 1000, parts);
        QVERIFY(f.ok);
        f.flow.filters()->setSelection({QStringLiteral("a"), QStringLiteral("b")});
        f.actions().requestReply(ReplyIntent::acknowledge, std::nullopt);
        QVERIFY(f.flow.replies()->isReviewing());
        // QPointer turns null when the dialog is deleted, which lets the last check see the
        // deletion without touching a dead object.
        QPointer<QDialog> sheet = Testing::namedChild<QDialog>(f.workspace.get(), u"reviewSheet"_qs);
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->isVisible());
        // Rejecting the sheet must end the review at once, checked without polling; the sheet's
        // own deletion may come later.
        sheet->reject();
        QVERIFY(!f.flow.replies()->isReviewing());
        QTRY_VERIFY(!sheet);
    }

    // The list is the flow's keyboard surface: a click or a double click on a button, the pill or a menu
    // button of the reader or of the bulk bar, and a choice in the menu a click opens, leave the keys
    // with it (a double click on a menu button opens its menu and closes it again). The reader's
    // analysis lies in a scroll area, which takes no click's focus either.
    void keysStayWithTheList_afterAClickOnAButton_data()
    {
        // "button" is the object name of a control and "part" a child to click inside it, empty
        // for the control itself. "menuPath" lists the entries to choose afterwards, and "ticked"
        // selects two messages first, for the controls of the bulk bar.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("part");
        QTest::addColumn<bool>("doubleClick");
        QTest::addColumn<QStringList>("menuPath");
        QTest::addColumn<bool>("ticked");
        const QStringList modify{u"Modifier la priorité"_qs,
                                 FlowPresentation::urgencyChoiceTitle(Urgency::today)};
        for (bool twice : {false, true}) {
            const char* click = twice ? "double click" : "click";
            QTest::addRow("reader's Modifier menu, %s", click)
                << u"modifyPriority"_qs << QString() << twice << (twice ? QStringList() : modify) << false;
            QTest::addRow("reader's done button, %s", click)
                << u"readerDone"_qs << QString() << twice << QStringList() << false;
            QTest::addRow("reader's reply pill, %s", click)
                << u"readerReply"_qs << u"splitMainButton"_qs << twice << QStringList() << false;
            QTest::addRow("bulk bar's untick button, %s", click)
                << u"bulkUntick"_qs << QString() << twice << QStringList() << true;
            QTest::addRow("bulk bar's Classer menu, %s", click)
                << u"bulkState"_qs << QString() << twice
                << (twice ? QStringList() : QStringList{u"Mettre en attente"_qs}) << true;
        }
    }
    void keysStayWithTheList_afterAClickOnAButton()
    {
        QFETCH(QString, button);
        QFETCH(QString, part);
        QFETCH(bool, doubleClick);
        QFETCH(QStringList, menuPath);
        QFETCH(bool, ticked);
        Fixture f(sample());
        QVERIFY(f.ok);
        // Every state stays in view, so the moved message can be stepped from.
        f.flow.filters()->setQueue(WorkQueue::all);
        // Qt reports a focus widget only for an active window, so the focus checks below depend on
        // this wait.
        f.workspace->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.workspace.get()));
        QListView* rows = f.rows();
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {},
                          rows->visualRect(rows->model()->index(0, 0)).center());
        QCOMPARE(f.flow.filters()->focusedID(), u"a"_qs);
        if (ticked)
            f.flow.filters()->setSelection({u"a"_qs, u"b"_qs});

        QWidget* control = nullptr;
        // The assignment is the polled expression: the lookup is repeated until the control is
        // shown, and control then holds it.
        QTRY_VERIFY((control = shownChild<QWidget>(f.workspace.get(), button)));
        QWidget* clicked = part.isEmpty() ? control : Testing::namedChild<QWidget>(control, part);
        if (doubleClick)
            QTest::mouseDClick(clicked, Qt::LeftButton);
        else
            QTest::mouseClick(clicked, Qt::LeftButton);
        // The cast holds because the rows with a menu path, modifyPriority and bulkState, name a
        // menu button and leave "part" empty.
        if (!menuPath.isEmpty())
            choose(static_cast<DS::DSMenuButton*>(clicked)->menu(), menuPath);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QTRY_COMPARE(QApplication::focusWidget(), rows);

        QStringList shown;
        for (int row = 0; row < rows->model()->rowCount(); ++row)
            shown << f.flow.filters()->filteredItems(true).at(row).id;
        // The click may have changed the focused message, so its position is looked up afresh.
        // With no focus, the empty id is not found and the check on the next line fails.
        const qsizetype at = shown.indexOf(f.flow.filters()->focusedID().value_or(QString()));
        QVERIFY(at >= 0);
        // Steps down with J unless the focus is on the last row, then up with K. With three rows,
        // position 0 expects row 1 after J, and position 2 expects row 1 after K. This needs at
        // least two rows.
        const bool down = at + 1 < shown.size();
        QTest::keyClick(QApplication::focusWidget(), down ? Qt::Key_J : Qt::Key_K);
        QCOMPARE(f.flow.filters()->focusedID(), shown.at(down ? at + 1 : at - 1));
    }

    // Tab still reaches the reader's buttons from the list, the one in the analysis' scroll area too,
    // each with its focus ring.
    void tab_reachesTheReaderButtonsWithTheirRing()
    {
        Fixture f(sample());
        QVERIFY(f.ok);
        f.workspace->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.workspace.get()));
        QListView* rows = f.rows();
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {},
                          rows->visualRect(rows->model()->index(0, 0)).center());
        QCOMPARE(QApplication::focusWidget(), rows);
        QStringList ringed;
        // The limit of 40 ends the walk if Tab never reaches the button. The loop stops at
        // modifyPriority, so readerDone must come before it in the tab order to be recorded.
        for (int step = 0; step < 40 && !ringed.contains(u"modifyPriority"_qs); ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focused = QApplication::focusWidget();
            QVERIFY(focused);
            // A button that takes the focus without showing its ring is left out, so it fails the
            // final check just like one that was never reached.
            if (qobject_cast<QAbstractButton*>(focused) && DS::showsFocusRing(focused))
                ringed << focused->objectName();
        }
        QVERIFY2(ringed.contains(u"readerDone"_qs) && ringed.contains(u"modifyPriority"_qs),
                 qPrintable(ringed.join(u", "_qs)));
    }

    void renders_data()
    {
        QTest::addColumn<DS::Appearance>("appearance");
        QTest::addRow("light") << DS::Appearance::light;
        QTest::addRow("dark") << DS::Appearance::dark;
    }
    void renders()
    {
        QFETCH(DS::Appearance, appearance);
        // Set before the fixture, so that the workspace is built in this appearance.
        ViewRenders::setAppearance(appearance);
        Fixture f(DemoMailbox::items(), 1100);
        QVERIFY(f.ok);
        f.flow.filters()->setFocusedID(f.flow.filters()->filteredItems(true).at(0).id);
        ViewRenders::save(f.workspace.get(), QStringLiteral("flow-workspace"));
        // Passing an id asks for that one message, so nothing needs to be ticked to open the
        // prompt.
        f.actions().requestReply(ReplyIntent::proposeSlots, f.flow.filters()->filteredItems(true).at(0).id);
        QVERIFY(f.slotPrompt());
        QTRY_VERIFY(f.slotPrompt()->isVisible());
        ViewRenders::save(f.slotPrompt(), QStringLiteral("slot-prompt"));
        f.slotPrompt()->reject();
    }
};

// Creates a QApplication, which widgets need. The moc include after it is required because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(FlowWorkspaceViewTest)
#include "tst_FlowWorkspaceView.moc"
