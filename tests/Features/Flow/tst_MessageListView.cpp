/*
 * Drives a message list inside an exposed, active window and checks what its rows, keys, clicks,
 * bulk bar, header and accessibility tree do. Tests of the list build a Fixture from work items,
 * send events or change the filters, then read the outcome in two places: the flow's filters,
 * which hold focus, selection, queue and search, and a Recorder, which collects moves and reply
 * requests. The tests of drag data, drag preview and segment placement call those functions
 * directly, with no list. A slot ending in _data supplies the rows for the slot of the same name.
 * Model changes are compared straight after the event, whereas slides and other delayed effects
 * are waited for with the QTRY macros.
 */
#include "Features/Flow/BulkBar.h"
#include "Features/Flow/DemoMailbox.h"
#include "Features/Flow/FlowFilters.h"
#include "Features/Flow/FlowListModel.h"
#include "Features/Flow/FlowModel.h"
#include "Features/Flow/FlowMoves.h"
#include "Features/Flow/FlowPresentation.h"
#include "Features/Flow/FlowReplies.h"
#include "Features/Flow/MessageListView.h"
#include "Features/Flow/MessageRow.h"
#include "Features/Flow/PriorityBarLayout.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/MenuButtons.h"
#include "Features/Shared/Notices.h"
#include "Features/Shared/TokenLabel.h"
#include "FlowFixtures.h"
#include "FlowViewFixtures.h"
#include "support/NamedChild.h"
#include "support/ViewRenders.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QHelpEvent>
#include <QMenu>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolTip>
#include <QtTest>

using namespace Corvelle;
using namespace Corvelle::FlowFixtures;
using namespace Corvelle::FlowViewFixtures;

namespace {

// Looks only at the menu's own entries, not inside submenus, and needs the whole text to match,
// accents included. It returns null when nothing matches, and the callers use the result
// unchecked, so the text passed must be one the menu has.
QAction* actionNamed(QMenu* menu, const QString& text)
{
    for (QAction* a : menu->actions()) {
        if (a->text() == text)
            return a;
    }
    return nullptr;
}

} // namespace

// Qt Test runs the private slots one by one, after calling initTestCase once. The class has no
// fields, so a test shares no flow or list with another; what does carry over is process-wide
// state such as the theme instance.
class MessageListViewTest : public QObject
{
    Q_OBJECT

    struct Fixture
    {
        // The window has no layout, so the list does not follow its size: both are given the same
        // width and height here, and a test that resizes later must resize both as well. The steps
        // at the end are ordered: a widget gets keyboard focus only in an active window, so
        // exposure and activation are awaited before the rows take focus.
        explicit Fixture(QList<WorkItem> items, int width = 420, int height = 600)
            : flow(std::move(items)), window(new QWidget)
        {
            recorder.flow = &flow;
            list = new MessageListView(&flow, recorder.actions(), window.get());
            list->resize(width, height);
            window->resize(width, height);
            window->show();
            ok = QTest::qWaitForWindowExposed(window.get());
            window->activateWindow();
            ok = ok && QTest::qWaitForWindowActive(window.get());
            rows()->setFocus();
        }
        MessageRowsView* rows() const
        {
            // The view is found by object name on each call, so renaming "messageRows" breaks
            // nearly every test here.
            return Testing::namedChild<MessageRowsView>(list, u"messageRows"_qs);
        }
        void key(int k) { QTest::keyClick(rows(), Qt::Key(k)); }
        // Gives a point in viewport coordinates, which is what mouse and tooltip events sent to
        // the viewport need. With tick set it is the middle of the row's tick box; otherwise it
        // lies 60 px right of the row's middle, so a row 420 px wide is hit near x = 270. The row
        // must exist, since an invalid index has an empty rectangle.
        QPoint rowPoint(int row, bool tick) const
        {
            const QRect r = rows()->visualRect(rows()->model()->index(row, 0));
            return tick ? MessageRow::tickRect(r).center() : QPoint(r.center().x() + 60, r.center().y());
        }
        BulkBar* bulkBar() const { return Testing::namedChild<BulkBar>(list, u"bulkBar"_qs); }
        // The bar is visible from the start of its slide in to the end of its slide out.
        bool showsBulkBar() const { return bulkBar()->isVisible(); }
        // The bulk bar's layout on screen; both name their controls alike.
        QWidget* bulkLayout() const
        {
            // A child of a hidden widget is not visible either, so while the bar is hidden this
            // falls through to the compact layout. Ask for the layout only while the bar shows.
            auto* wide = Testing::namedChild<QWidget>(bulkBar(), u"bulkWide"_qs);
            return wide->isVisible() ? wide : Testing::namedChild<QWidget>(bulkBar(), u"bulkCompact"_qs);
        }
        // Searches inside the layout on screen, because both layouts use the same control names
        // and a search from the bar itself could find the hidden twin. A pointer kept from an
        // earlier call belongs to the layout that was showing then.
        template <typename T> T* bulkControl(const char* name) const
        {
            return Testing::namedChild<T>(bulkLayout(), QString::fromUtf8(name));
        }
        // The room the rows leave free below their viewport, for the bulk bar to float over.
        int roomBelowRows() const { return rows()->height() - rows()->viewport()->geometry().bottom() - 1; }

        // Members are destroyed in reverse order, so the window, and the list it owns, goes before
        // the recorder and the flow that the list was given. Keep the flow and the recorder
        // declared above the window.
        FlowModel flow;
        Recorder recorder;
        std::unique_ptr<QWidget> window;
        // Owned by the window as its child widget; never delete it here.
        MessageListView* list = nullptr;
        // A failed QVERIFY only returns from the function it stands in, so inside the constructor
        // it could not stop the test. The result is kept here instead, and each test verifies it
        // before going on.
        bool ok = false;
    };

private Q_SLOTS:
    void initTestCase()
    {
        // Fonts are registered before any widget exists, so the tests that compare text widths
        // measure with the fonts the views draw with.
        DS::Font::registerFonts();
        // This is set on the shared theme instance and so holds for every test; the slide test
        // below checks it before relying on it.
        DS::Theme::instance().setReduceMotion(true);
    }

    // A message that leaves, and a filter that is set and then cleared, must reach the view as row
    // insertions and removals. The spy counts model resets over the whole sequence and must end at
    // 0.
    void rows_followTheModelWithoutReset()
    {
        Fixture f(DemoMailbox::items());
        QVERIFY(f.ok);
        // The tester watches the model's signals from its creation and turns a broken row count or
        // index into a test failure, so it must be built before the changes it is to check.
        QAbstractItemModelTester tester(f.rows()->model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(f.rows()->model(), &QAbstractItemModel::modelReset);
        const int before = f.rows()->model()->rowCount();
        QCOMPARE(before, int(f.flow.filters()->filteredItems(true).size()));
        f.rows()->verticalScrollBar()->setValue(200);
        // The id is copied before the move, because the move takes that message out of the
        // filtered list.
        const QString first = f.flow.filters()->filteredItems(true).first().id;
        f.flow.moves()->move({first}, WorkState::done);
        QCOMPARE(f.rows()->model()->rowCount(), before - 1);
        // Narrowing to critical and back takes rows out and brings them in again, so the header's
        // count must end at the value after the move, before - 1.
        f.flow.filters()->setPriorityFilter(PriorityLevel::critical);
        f.flow.filters()->setPriorityFilter(std::nullopt);
        QCOMPARE(resets.count(), 0);
        QCOMPARE(Testing::namedChild<DS::TokenLabel>(f.list, u"listCount"_qs)->text(),
                 QString::number(before - 1));
    }

    // The sample holds a, b and c in that order. The focus goes from none to a with K, to b with
    // J, to c with Down, stays on c with J, and returns to b with Up: it stops at the end and does
    // not wrap round.
    void keys_stepTheFocus()
    {
        Fixture f(sample());
        QVERIFY(f.ok);
        f.key(Qt::Key_K); // nothing focused: the first, whatever the direction
        QCOMPARE(f.flow.filters()->focusedID(), std::optional(QStringLiteral("a")));
        f.key(Qt::Key_J);
        f.key(Qt::Key_Down);
        QCOMPARE(f.flow.filters()->focusedID(), std::optional(QStringLiteral("c")));
        f.key(Qt::Key_J); // stays on the last
        QCOMPARE(f.flow.filters()->focusedID(), std::optional(QStringLiteral("c")));
        f.key(Qt::Key_Up);
        QCOMPARE(f.flow.filters()->focusedID(), std::optional(QStringLiteral("b")));
        // The char overload sends the same key code with the text "J" and no Shift modifier, so
        // only the event's text tells the capital from the command.
        QTest::keyClick(f.rows(), 'J'); // a capital is not a command
        QCOMPARE(f.flow.filters()->focusedID(), std::optional(QStringLiteral("b")));
    }

    // X ticks, R asks for a reply, H moves to waiting and E moves to done, each on the focused
    // message. The first part runs them all without a focus and expects neither a move, a request
    // nor a tick.
    void keys_actOnTheFocusedMessage()
    {
        Fixture f(sample());
        QVERIFY(f.ok);
        // Without a focused message the commands are ignored.
        for (int k : {Qt::Key_X, Qt::Key_E, Qt::Key_H, Qt::Key_R})
            f.key(k);
        QVERIFY(f.recorder.moves.isEmpty());
        QVERIFY(f.recorder.requests.isEmpty());
        QVERIFY(f.flow.filters()->selection().isEmpty());

        f.flow.filters()->setFocusedID(QStringLiteral("b"));
        f.key(Qt::Key_X);
        QCOMPARE(f.flow.filters()->selection(), QSet<QString>{QStringLiteral("b")});
        QVERIFY(f.showsBulkBar());
        f.key(Qt::Key_Return); // Return does nothing in the list
        QCOMPARE(f.flow.filters()->selection(), QSet<QString>{QStringLiteral("b")});
        QVERIFY(f.recorder.moves.isEmpty());
        // Escape clears the selection at once, but the bar stays visible until it has slid out,
        // hence the wait. The focus is still on b afterwards, as the reply request below shows.
        f.key(Qt::Key_Escape);
        QVERIFY(f.flow.filters()->selection().isEmpty());
        QTRY_VERIFY(!f.showsBulkBar());

        // R takes its intent from the flow's batch intent and its target from the focus, so a
        // value other than acknowledge shows that the setting is read.
        f.flow.replies()->setBatchIntent(ReplyIntent::followUp);
        f.key(Qt::Key_R);
        QCOMPARE(f.recorder.requests.size(), 1);
        QCOMPARE(f.recorder.requests.first().first, ReplyIntent::followUp);
        QCOMPARE(f.recorder.requests.first().second, std::optional(QStringLiteral("b")));
        f.key(Qt::Key_H);
        // The focus is set again so that the second command has a known target, whatever the first
        // move did to the focus.
        f.flow.filters()->setFocusedID(QStringLiteral("a"));
        f.key(Qt::Key_E);
        QCOMPARE(f.recorder.moves.size(), 2);
        QCOMPARE(f.recorder.moves.at(0), qMakePair(QStringList{QStringLiteral("b")}, WorkState::waiting));
        QCOMPARE(f.recorder.moves.at(1), qMakePair(QStringList{QStringLiteral("a")}, WorkState::done));
    }

    void escape_withNothingTicked_goesToTheWindow()
    {
        Fixture f(sample());
        QVERIFY(f.ok);
        // The event is built by hand because its accepted flag must be read afterwards. Qt offers
        // an ignored key press to the parent widgets in turn, so it ends unaccepted only if
        // neither the rows nor their ancestors took it.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(f.rows(), &escape);
        QVERIFY(!escape.isAccepted());
    }

    // The two areas of a row act separately: a click on the tick box of b leaves the focus unset,
    // and a click on the body of c moves the focus without changing the one tick.
    void clicks_tickOrFocus()
    {
        Fixture f(sample());
        QVERIFY(f.ok);
        QWidget* viewport = f.rows()->viewport();
        QTest::mouseClick(viewport, Qt::LeftButton, {}, f.rowPoint(1, true));
        QCOMPARE(f.flow.filters()->selection(), QSet<QString>{QStringLiteral("b")});
        QVERIFY(!f.flow.filters()->focusedID());
        QTest::mouseClick(viewport, Qt::LeftButton, {}, f.rowPoint(2, false));
        QCOMPARE(f.flow.filters()->focusedID(), std::optional(QStringLiteral("c")));
        QCOMPARE(f.flow.filters()->selection().size(), 1);
    }

    // The tick box ticks when the click ends on it, not at the press: a drag that starts there has
    // ticked nothing.
    void tickBox_ticksOnRelease()
    {
        Fixture f(sample());
        QVERIFY(f.ok);
        QWidget* viewport = f.rows()->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, {}, f.rowPoint(1, true));
        QVERIFY(f.flow.filters()->selection().isEmpty());
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, f.rowPoint(1, true));
        QCOMPARE(f.flow.filters()->selection(), QSet<QString>{QStringLiteral("b")});
        // Released elsewhere: nothing changes.
        QTest::mousePress(viewport, Qt::LeftButton, {}, f.rowPoint(1, true));
        // Pressed on b and released on c, the gesture belongs to neither. Toggling b would leave
        // the selection empty and toggling c would add it, so an unchanged {b} rules out both.
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, f.rowPoint(2, true));
        QCOMPARE(f.flow.filters()->selection(), QSet<QString>{QStringLiteral("b")});
    }

    // Held keys: the arrows repeat, the letters (J and K included) act once per press.
    void keys_lettersIgnoreAutoRepeat_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        // The focus starts on a, so "a" here means the repeat was ignored and "b" means it took
        // one step.
        QTest::addColumn<QString>("focusAfterRepeat");
        QTest::addRow("j") << int(Qt::Key_J) << QStringLiteral("j") << QStringLiteral("a");
        QTest::addRow("k") << int(Qt::Key_K) << QStringLiteral("k") << QStringLiteral("a");
        QTest::addRow("down arrow") << int(Qt::Key_Down) << QString() << QStringLiteral("b");
    }
    void keys_lettersIgnoreAutoRepeat()
    {
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(QString, focusAfterRepeat);
        Fixture f(sample());
        QVERIFY(f.ok);
        f.flow.filters()->setFocusedID(QStringLiteral("a"));
        // The last argument marks the event as an auto-repeat, which the keyClick helpers have no
        // parameter for.
        QKeyEvent repeat(QEvent::KeyPress, key, Qt::NoModifier, text, true);
        QCoreApplication::sendEvent(f.rows(), &repeat);
        QCOMPARE(f.flow.filters()->focusedID(), std::optional(focusAfterRepeat));
        // From a the fresh J leads to b; after the arrow's accepted repeat it starts from b and
        // leads to c.
        QTest::keyClick(f.rows(), Qt::Key_J); // a fresh press still steps
        QCOMPARE(f.flow.filters()->focusedID(),
                 std::optional(focusAfterRepeat == QLatin1String("a") ? QStringLiteral("b")
                                                                      : QStringLiteral("c")));
    }

    // The row's help and accessibility: the tick box's tooltip and label, the row's hint and its
    // "Cocher"/"Décocher" action.
    void row_helpAndAccessibility()
    {
        Fixture f(sample());
        QVERIFY(f.ok);
        MessageRowsView* rows = f.rows();
        // The tooltip event goes to the viewport, where item views handle it, and carries the same
        // spot twice: in viewport coordinates to find the row and in screen coordinates to place
        // the tip.
        QHelpEvent help(QEvent::ToolTip, f.rowPoint(1, true),
                        rows->viewport()->mapToGlobal(f.rowPoint(1, true)));
        QCoreApplication::sendEvent(rows->viewport(), &help);
        QTRY_COMPARE(QToolTip::text(), QStringLiteral("Cocher pour une action groupée (X)"));

        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(rows);
        QVERIFY(list);
        // The accessible tree has three levels: the list, one child per message, and the tick box
        // as child 0 of its row.
        QCOMPARE(list->childCount(), 3);
        QAccessibleInterface* row = list->child(1);
        QVERIFY(row && row->isValid());
        QCOMPARE(row->role(), QAccessible::ListItem);
        QCOMPARE(row->text(QAccessible::Name), FlowPresentation::rowAccessibleLabel(f.flow.items().at(1)));
        QCOMPARE(row->text(QAccessible::Description), QStringLiteral("Ouvre le message"));
        QCOMPARE(list->indexOfChild(row), 1);
        QAccessibleInterface* tick = row->child(0);
        QVERIFY(tick);
        QCOMPARE(tick->role(), QAccessible::CheckBox);
        QCOMPARE(tick->text(QAccessible::Name), QStringLiteral("Cocher Sender b"));
        QVERIFY(!tick->state().checked);

        QAccessibleActionInterface* action = row->actionInterface();
        QVERIFY(action);
        QCOMPARE(action->actionNames(), QStringList{QStringLiteral("Cocher")});
        // The action's name follows the state, so it must be read again after each use. The row
        // and tick interfaces obtained earlier stay in use here and must report the new state, not
        // the one at the time they were fetched.
        action->doAction(QStringLiteral("Cocher"));
        QCOMPARE(f.flow.filters()->selection(), QSet<QString>{QStringLiteral("b")});
        QCOMPARE(action->actionNames(), QStringList{QStringLiteral("Décocher")});
        QCOMPARE(tick->text(QAccessible::Name), QStringLiteral("Décocher Sender b"));
        QVERIFY(tick->state().checked);
        // The same event is sent again: the pointer has not moved, only the tick state, so a
        // changed text proves that the tip is worked out on each request.
        QCoreApplication::sendEvent(rows->viewport(), &help);
        QTRY_COMPARE(QToolTip::text(), QStringLiteral("Décocher (X)"));
        // The tick box has its own action under Qt's standard toggle name, and it changes the same
        // selection as the row's action.
        tick->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QVERIFY(f.flow.filters()->selection().isEmpty());
    }

    // The menus are filled directly rather than opened from the list, so no popup has to be shown
    // and closed, and entries are run with trigger().
    void contextMenu_offersTheStateOfTheItem()
    {
        QList<WorkItem> items = sample();
        items[1].state = WorkState::waiting;
        items[2].state = WorkState::done;
        Fixture f(items);
        QVERIFY(f.ok);
        f.flow.filters()->setQueue(WorkQueue::all);
        QMenu menu;
        // The id must be among the items, as the iterator is dereferenced without comparing it to
        // the end.
        const auto rowOf = [&](const char* id) {
            return *std::find_if(items.begin(), items.end(),
                                 [&](const WorkItem& w) { return w.id == QLatin1String(id); });
        };
        MessageRow::fillContextMenu(&menu, &f.flow, rowOf("b"), f.recorder.actions());
        QCOMPARE(menuTexts(&menu),
                 (QStringList{QStringLiteral("Répondre avec l'IA"), QStringLiteral("-"),
                              QStringLiteral("Marquer traité"), QStringLiteral("Mettre en attente"),
                              QStringLiteral("-"), QStringLiteral("Cocher")}));
        // The entry for the state the message already has stays in the menu but is disabled.
        QVERIFY(!actionNamed(&menu, QStringLiteral("Mettre en attente"))->isEnabled());
        // The first entry opens a submenu with one entry per reply intent. The third one must ask
        // for proposeSlots for b, the message the menu was filled for.
        QMenu* reply = menu.actions().first()->menu();
        QCOMPARE(reply->actions().size(), 4);
        reply->actions().at(2)->trigger();
        QCOMPARE(f.recorder.requests.last(),
                 qMakePair(ReplyIntent::proposeSlots, std::optional(QStringLiteral("b"))));

        QMenu done;
        MessageRow::fillContextMenu(&done, &f.flow, rowOf("c"), f.recorder.actions());
        // Only the done message is reopened here, and reopening is an ordinary move back to
        // toDecide.
        actionNamed(&done, QStringLiteral("Rouvrir"))->trigger();
        QCOMPARE(f.recorder.moves.last(), qMakePair(QStringList{QStringLiteral("c")}, WorkState::toDecide));
        actionNamed(&done, QStringLiteral("Cocher"))->trigger();
        QVERIFY(f.flow.filters()->selection().contains(QStringLiteral("c")));
    }

    void dragPayload_isTheIdAsPlainText()
    {
        // The id holds a colon, bars and angle brackets, so any escaping or splitting on the way
        // into the payload would show. Comparing the whole format list also catches an additional
        // format beside plain text.
        const WorkItem w = item(QStringLiteral("mail:Acc|INBOX|<x@y>"));
        // The data is handed to the caller, who must delete it.
        std::unique_ptr<QMimeData> data(MessageRow::dragData(w));
        QCOMPARE(data->formats(), QStringList{QStringLiteral("text/plain")});
        QCOMPARE(data->text(), w.id);
    }

    // The drag preview is as wide as its texts: the hint and a short title are drawn whole; a very
    // long sender's name stops at a bound.
    void dragPreview_isAsWideAsItsTexts_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("whole");
        QTest::addRow("a count") << QStringLiteral("3 messages") << true;
        QTest::addRow("a name") << QStringLiteral("Service comptabilité fournisseurs — Agence Lumière")
                                << true;
        // 5000 wide letters exceed the bound by far, so this title has to be elided.
        QTest::addRow("a huge name") << QString(5000, QLatin1Char('W')) << false;
    }
    void dragPreview_isAsWideAsItsTexts()
    {
        QFETCH(QString, title);
        QFETCH(bool, whole);
        QWidget widget;
        const QPixmap preview = MessageRow::dragPreview(title, &widget);
        // A pixmap's width counts device pixels, so it is divided by the ratio before the 16 px
        // that are not for text are taken off: 432 px at ratio 2 gives 216, which leaves 200.
        const int room = int(preview.width() / preview.devicePixelRatio()) - 16;
        const QString hint = QStringLiteral("Déposer sur un état de la barre latérale");
        // elidedText returns its input unchanged when it fits, so equality means the text is drawn
        // whole. The hint must fit whatever the title, even one far shorter than the hint.
        QCOMPARE(QFontMetrics(DS::Font::meta()).elidedText(hint, Qt::ElideRight, room), hint);
        QCOMPARE(QFontMetrics(DS::Font::strong()).elidedText(title, Qt::ElideRight, room) == title, whole);
        QVERIFY2(room <= 400, qPrintable(QString::number(room)));
    }

    void bulkBar_actsOnTheTickedVisibleMessages()
    {
        Fixture f(sample());
        QVERIFY(f.ok);
        f.flow.filters()->setSelection({QStringLiteral("a"), QStringLiteral("c")});
        QVERIFY(f.showsBulkBar());
        // QRect's bottom is top + height - 1, which is why the helper subtracts 1 more: with rows
        // 500 px high and a viewport from 0 to 439, 500 - 439 - 1 = 60.
        QCOMPARE(f.roomBelowRows(), 60);
        QCOMPARE(f.bulkLayout()->objectName(), QStringLiteral("bulkWide"));
        QCOMPARE(f.bulkControl<DS::TokenLabel>("bulkCount")->text(), QStringLiteral("2 cochés"));
        auto* reply = f.bulkControl<DS::DSSplitButton>("bulkReply");
        QCOMPARE(reply->menuButton()->toolTip(),
                 QStringLiteral("Choisir le type de réponse (actuel : Accuser réception)"));

        actionNamed(f.bulkControl<DS::DSMenuButton>("bulkState")->menu(), QStringLiteral("Marquer traité"))
            ->trigger();
        // The selection is a set without order, yet the recorded ids must be a, then c, the order
        // of the list.
        QCOMPARE(f.recorder.moves.last(),
                 qMakePair(QStringList{QStringLiteral("a"), QStringLiteral("c")}, WorkState::done));

        f.flow.filters()->setSelection({QStringLiteral("b")});
        reply = f.bulkControl<DS::DSSplitButton>("bulkReply");
        // The signal is emitted by hand in place of a click on the button's main half. The request
        // carries no id, unlike the one from the R key, which names the focused message.
        Q_EMIT reply->triggered();
        QCOMPARE(f.recorder.requests.last(), qMakePair(ReplyIntent::acknowledge, std::optional<QString>()));
        QStringList entries = menuTexts(reply->menu());
        QCOMPARE(entries.last(), QStringLiteral("Préparer une relance"));
        QVERIFY(entries.contains(QStringLiteral("Proposer des créneaux…")));

        f.flow.filters()->setQueue(WorkQueue::all);
        f.flow.filters()->setPriorityFilter(PriorityLevel::critical);
        // With the critical filter only a is in view. Ticking the whole view yields {a}, so b,
        // ticked before but now filtered out, is dropped.
        actionNamed(f.bulkControl<DS::DSMenuButton>("bulkMore")->menu(),
                    QStringLiteral("Tout cocher dans la vue"))
            ->trigger();
        QCOMPARE(f.flow.filters()->selection(), (QSet<QString>{QStringLiteral("a")}));
        QTest::mouseClick(f.bulkControl<QWidget>("bulkUntick"), Qt::LeftButton);
        QVERIFY(f.flow.filters()->selection().isEmpty());
        // The room below the rows is given back as soon as the selection empties, while the bar is
        // still sliding out, so this is compared without waiting and the bar's hiding is waited
        // for.
        QCOMPARE(f.roomBelowRows(), 0);
        QTRY_VERIFY(!f.showsBulkBar());
    }

    // The bar comes in from the list's bottom edge and leaves the same way, also when the desktop asks
    // for less motion (these tests run with it on): it stands 12 px above the bottom edge once in.
    void bulkBar_slidesInAndOutAlsoWithReduceMotion()
    {
        QVERIFY(DS::Theme::instance().reduceMotion());
        Fixture f(sample());
        QVERIFY(f.ok);
        const int shownTop = f.list->height() - 12 - BulkBar::barHeight;
        f.flow.filters()->setSelection({QStringLiteral("a")});
        QVERIFY(f.showsBulkBar());
        // No event loop has run since the selection changed, so the bar is visible but still
        // stands just below the list's edge, at the start of its slide.
        QCOMPARE(f.bulkBar()->y(), f.list->height());
        QTRY_COMPARE(f.bulkBar()->y(), shownTop);
        f.flow.filters()->setSelection({});
        // Clearing the selection must not hide the bar at once: it stays visible, moves down past
        // its resting place, and is hidden only back at the position it started from.
        QVERIFY(f.showsBulkBar());
        QTRY_VERIFY(f.bulkBar()->y() > shownTop);
        QTRY_VERIFY(!f.showsBulkBar());
        QCOMPARE(f.bulkBar()->y(), f.list->height());
    }

    // At 260 px the bar switches to its compact layout, whose counter shows the bare number
    // instead of "1 coché" style wording.
    void bulkBar_compactWhenNarrow()
    {
        Fixture f(sample(), 260);
        QVERIFY(f.ok);
        f.flow.filters()->setSelection({QStringLiteral("a")});
        QCOMPARE(f.bulkLayout()->objectName(), QStringLiteral("bulkCompact"));
        QCOMPARE(f.bulkControl<DS::TokenLabel>("bulkCount")->text(), QStringLiteral("1"));
    }

    void header_clearButtonAndEmptyStates()
    {
        Fixture f(sample());
        QVERIFY(f.ok);
        auto* clear = Testing::namedChild<QAbstractButton>(f.list, u"clearFilters"_qs);
        QVERIFY(!clear->isVisible());
        // The priority filter alone keeps it hidden.
        f.flow.filters()->setPriorityFilter(PriorityLevel::medium);
        QVERIFY(!clear->isVisible());
        QCOMPARE(Testing::namedChild<QAbstractButton>(f.list, u"segment-1"_qs)->isChecked(), true);
        // The search matches nothing, so the empty state appears, and its message about changing
        // the search is present because a filter is active.
        f.flow.filters()->setSearchText(QStringLiteral("nothing matches this"));
        QVERIFY(clear->isVisible());
        auto* empty = Testing::namedChild<DS::DSEmptyState>(f.list, u"emptyState"_qs);
        QVERIFY(empty->isVisible());
        QCOMPARE(Testing::namedChild<DS::TokenLabel>(empty, u"emptyStateTitle"_qs)->text(),
                 QStringLiteral("Aucun message ne correspond"));
        QCOMPARE(Testing::namedChild<DS::TokenLabel>(empty, u"emptyStateMessage"_qs)->text(),
                 QStringLiteral("Modifiez la recherche ou effacez les filtres."));
        // The medium segment stays with its count of 0 as the current filter.
        QCOMPARE(Testing::namedChild<QAbstractButton>(f.list, u"segment-1"_qs)->text(),
                 QStringLiteral("Moyenne 0"));
        // Clearing empties the search only; the medium filter survives until the "all" segment is
        // clicked.
        QTest::mouseClick(clear, Qt::LeftButton);
        QVERIFY(f.flow.filters()->searchText().isEmpty());
        QCOMPARE(f.flow.filters()->priorityFilter(), std::optional(PriorityLevel::medium));
        QTest::mouseClick(Testing::namedChild<QAbstractButton>(f.list, u"segment-all"_qs), Qt::LeftButton);
        QVERIFY(!f.flow.filters()->priorityFilter());

        f.flow.filters()->setQueue(WorkQueue::waiting);
        // Search and priority are both unset by now, so the queue itself is empty: the title
        // changes and the message, which only speaks of filters, must go. The child is looked up
        // again in case the state was rebuilt.
        empty = Testing::namedChild<DS::DSEmptyState>(f.list, u"emptyState"_qs);
        QTRY_VERIFY(empty->isVisible() && Testing::absent(empty, u"emptyStateMessage"_qs));
        QCOMPARE(Testing::namedChild<DS::TokenLabel>(empty, u"emptyStateTitle"_qs)->text(),
                 QStringLiteral("Rien dans cette file"));
    }

    // The segments keep their natural width and wrap onto another line rather than pass the edge.
    void priorityBarLayout_wrapsWhatDoesNotFit_data()
    {
        QTest::addColumn<QList<int>>("widths");
        QTest::addColumn<int>("available");
        QTest::addColumn<QList<QRect>>("expected");
        // The placement call below uses a line height of 24, a gap of 2 between segments and 4
        // between lines, so the second segment starts at 50 + 2 = 52.
        QTest::addRow("all on one line")
            << QList<int>{50, 80} << 200 << QList<QRect>{QRect(0, 0, 50, 24), QRect(52, 0, 80, 24)};
        // 50 + 2 + 80 = 132, so a line may be filled to its last pixel.
        QTest::addRow("exactly fits")
            << QList<int>{50, 80} << 132 << QList<QRect>{QRect(0, 0, 50, 24), QRect(52, 0, 80, 24)};
        // At 131 the second segment no longer fits and starts a new line at y = 24 + 4 = 28.
        QTest::addRow("one pixel short")
            << QList<int>{50, 80} << 131 << QList<QRect>{QRect(0, 0, 50, 24), QRect(0, 28, 80, 24)};
        // Two segments would need 60 + 2 + 60 = 122 of the 100 available, so each gets its own
        // line, at 0, 28 and 56.
        QTest::addRow("three lines") << QList<int>{60, 60, 60} << 100
                                     << QList<QRect>{QRect(0, 0, 60, 24), QRect(0, 28, 60, 24),
                                                     QRect(0, 56, 60, 24)};
        // A segment wider than the bar keeps its width and stays on the first line, with no empty
        // line above it.
        QTest::addRow("wider than the bar") << QList<int>{150} << 100 << QList<QRect>{QRect(0, 0, 150, 24)};
    }
    void priorityBarLayout_wrapsWhatDoesNotFit()
    {
        QFETCH(QList<int>, widths);
        QFETCH(int, available);
        QFETCH(QList<QRect>, expected);
        const QList<QRect> placed = PriorityBarLayout::place(widths, available, 24, 2, 4);
        QCOMPARE(placed, expected);
        // The height ends at the last line's lower edge without a trailing gap: three lines give
        // 56 + 24 = 80.
        QCOMPARE(PriorityBarLayout::heightOf(placed), expected.last().bottom() + 1);
    }

    // With the four levels present (and while an analysis leaves messages "Non évaluée"), every
    // segment is shown whole inside the column at the list's usual widths.
    void priorityBar_segmentsAreNeverCut_data()
    {
        QTest::addColumn<int>("width");
        for (int width : {340, 380, 420})
            QTest::addRow("%d", width) << width;
    }
    void priorityBar_segmentsAreNeverCut()
    {
        QFETCH(int, width);
        QList<WorkItem> items;
        // Urgency repeats every 3 items and the unanalysed mark every 4. As 3 and 4 share no
        // factor, the marks fall evenly: 12 items are unanalysed, 4 of each urgency, and 12
        // analysed ones remain per urgency.
        for (int i = 0; i < 48; ++i) {
            const Urgency urgency = std::array{Urgency::now, Urgency::today, Urgency::planned}[i % 3];
            WorkItem w = realItem(QStringLiteral("m%1").arg(i), urgency);
            if (i % 4 == 3)
                w.processing = ProcessingStatus::notAnalysed();
            items << w;
        }
        Fixture f(items, width);
        QVERIFY(f.ok);
        const QList<QAbstractButton*> segments =
            f.list->findChildren<QAbstractButton*>(QRegularExpression(QStringLiteral("^segment-")));
        // One segment for all messages plus one for each of the four levels.
        QCOMPARE(segments.size(), 5);
        for (QAbstractButton* segment : segments) {
            QVERIFY(segment->isVisible());
            // A width equal to the size hint shows that the segment was not squeezed; the next
            // checks show that it is neither cut by the list's edge nor covered by another
            // segment.
            QCOMPARE(segment->width(), segment->sizeHint().width());
            const QRect inList(segment->mapTo(f.list, QPoint(0, 0)), segment->size());
            QVERIFY2(f.list->rect().contains(inList), qPrintable(segment->text()));
            for (QAbstractButton* other : segments)
                QVERIFY(other == segment || !other->geometry().intersects(segment->geometry()));
        }
        auto* bar = segments.first()->parentWidget();
        // The bar's height depends on how many lines its width allows, and it may settle only
        // after a later layout pass, so it is waited for before the segments are checked against
        // the bar.
        QTRY_COMPARE(bar->height(), bar->heightForWidth(bar->width()));
        for (QAbstractButton* segment : segments)
            QVERIFY2(bar->rect().contains(segment->geometry()), qPrintable(segment->text()));
        // The rows start below the bar, whatever the number of its lines.
        QVERIFY(f.rows()->mapTo(f.list, QPoint(0, 0)).y() >
                bar->mapTo(f.list, QPoint(0, bar->height())).y() - 1);
        for (DS::Appearance appearance : {DS::Appearance::light, DS::Appearance::dark}) {
            ViewRenders::setAppearance(appearance);
            ViewRenders::save(f.window.get(), QStringLiteral("message-list-priority-bar-%1").arg(width));
        }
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
        ViewRenders::setAppearance(appearance);
        QList<WorkItem> items = DemoMailbox::items();
        // Markup in a subject must appear as typed, so the picture should show the tags and the
        // ampersand, not bold text.
        items[1].subject = QStringLiteral("<b>Pas en gras</b> & balises visibles");
        Fixture f(items, 420, 720);
        QVERIFY(f.ok);
        f.flow.filters()->setQueue(WorkQueue::all);
        f.flow.filters()->setFocusedID(f.flow.filters()->filteredItems(true).at(0).id);
        ViewRenders::save(f.window.get(), QStringLiteral("message-list"));
        // The list is taken once so that both ids come from the same order. Rows 1 and 2 are
        // ticked while the focus is on row 0, so focused and ticked rows can be told apart in the
        // picture.
        const QList<WorkItem> shown = f.flow.filters()->filteredItems(true);
        f.flow.filters()->setSelection({shown.at(1).id, shown.at(2).id});
        ViewRenders::save(f.window.get(), QStringLiteral("message-list-ticked"));
        f.window->resize(280, 720);
        f.list->resize(280, 720);
        ViewRenders::save(f.window.get(), QStringLiteral("message-list-narrow"));
        f.flow.filters()->setSearchText(QStringLiteral("zzzz"));
        ViewRenders::save(f.window.get(), QStringLiteral("message-list-empty"));
    }
};

// Supplies a main with the application object that widgets need. The moc file is included after
// the class because Q_OBJECT is used in a source file, and its generated code needs the full class
// definition.
QTEST_MAIN(MessageListViewTest)
#include "tst_MessageListView.moc"
