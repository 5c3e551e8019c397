/*
 * Checks the menu bar at two levels. Two of the tests put questions to AppCommands by command id
 * alone; the others build a Fixture, act on its window by key, click or triggered action, and read
 * the outcome from the application state, the list's focus, the undo stack or the fixture's counts
 * of terminations and alerts. The tests that send keys first make the window active and get the
 * onboarding sheet out of the way, since shortcuts depend on which window has the keys.
 */
#include "App/AppCommands.h"
#include "Core/Persistence/InterfaceLanguage.h"
#include "Core/Persistence/PreferencesStore.h"
#include "Features/Flow/FlowFilters.h"
#include "Features/Flow/FlowModel.h"
#include "Features/Flow/MessageListView.h"
#include "Features/Shared/Fonts.h"
#include "MainWindowFixture.h"
#include "support/ViewRenders.h"

#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QUndoStack>
#include <QVBoxLayout>
#include <QtTest>

using namespace Corvelle;
using namespace MainWindowTesting;
using AppCommands::Id;

// Lets these types serve as test data columns for addColumn and QFETCH. The macro has to stand at
// global scope, ahead of the first such use.
Q_DECLARE_METATYPE(Corvelle::AppCommands::Id)
Q_DECLARE_METATYPE(Corvelle::AppCommands::Conditions)

// The main window's menu bar: its commands, their titles, shortcuts and conditions, and who has the keys
// once a menu of the bar is closed or a sheet is open over the window.
class MainWindowCommandsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        DS::Font::registerFonts();
        // The titles compared below are French, so the language is set here, once, before the
        // first test asks for a title.
        InterfaceLanguage::apply({QStringLiteral("fr")});
    }

    // QtTest runs this after each data row, a failed one included. The blocker is set on the class
    // and not on an instance, so without the reset one row's blocker could still answer in the
    // next.
    void cleanup() { AppDelegate::setTerminationBlocker({}); }

    void commands_haveTheirPlaceTitleAndShortcut_data()
    {
        QTest::addColumn<Id>("id");
        QTest::addColumn<AppCommands::Menu>("menu");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QKeySequence>("shortcut");
        const auto app = AppCommands::Menu::application;
        const auto flow = AppCommands::Menu::flow;
        // An empty QKeySequence is an expectation too: the row fails if the command is given a
        // shortcut.
        QTest::addRow("updates") << Id::checkForUpdates << app
                                 << QStringLiteral("Rechercher les mises à jour…") << QKeySequence();
        QTest::addRow("onboarding") << Id::showOnboarding << app << QStringLiteral("Présentation de Brivane…")
                                    << QKeySequence();
        QTest::addRow("settings") << Id::showSettings << app << QStringLiteral("Paramètres…")
                                  << QKeySequence(QStringLiteral("Ctrl+,"));
        QTest::addRow("quit") << Id::quit << app << QStringLiteral("Quitter Brivane")
                              << QKeySequence(QStringLiteral("Ctrl+Q"));
        QTest::addRow("read") << Id::readFolder << flow << QStringLiteral("Lire un dossier de Mail…")
                              << QKeySequence(QStringLiteral("Ctrl+Shift+L"));
        QTest::addRow("demo") << Id::backToDemo << flow << QStringLiteral("Revenir à la démo")
                              << QKeySequence();
    }
    void commands_haveTheirPlaceTitleAndShortcut()
    {
        QFETCH(Id, id);
        QFETCH(AppCommands::Menu, menu);
        QFETCH(QString, title);
        QFETCH(QKeySequence, shortcut);
        // These lookups need only the id, so no window is built here.
        QCOMPARE(AppCommands::menu(id), menu);
        QCOMPARE(AppCommands::title(id), title);
        QCOMPARE(AppCommands::shortcut(id), shortcut);
    }

    void commands_areEnabledByTheirConditions_data()
    {
        QTest::addColumn<Id>("id");
        QTest::addColumn<AppCommands::Conditions>("conditions");
        QTest::addColumn<bool>("enabled");
        using C = AppCommands::Conditions;
        // Conditions are filled by position. Going by the row names, the flags are in order: an
        // update controller, a read under way, a Mail folder shown, a review under way; those left
        // out keep their defaults. A flag inserted in the middle would shift the meaning of these
        // rows without a compile error.
        QTest::addRow("updates without controller") << Id::checkForUpdates << C{} << false;
        QTest::addRow("updates with controller") << Id::checkForUpdates << C{true} << true;
        QTest::addRow("read when idle") << Id::readFolder << C{} << true;
        QTest::addRow("read while reading") << Id::readFolder << C{false, true} << false;
        QTest::addRow("demo on the demonstration") << Id::backToDemo << C{} << false;
        QTest::addRow("demo on a Mail folder") << Id::backToDemo << C{false, false, true} << true;
        // Differs from the row above by the fourth flag alone, so it is the review that turns the
        // command off.
        QTest::addRow("demo while reviewing") << Id::backToDemo << C{false, false, true, true} << false;
        // Reading, a Mail folder and a review all at once: none of them may take the settings
        // away.
        QTest::addRow("settings while reading") << Id::showSettings << C{false, true, true, true} << true;
        QTest::addRow("onboarding") << Id::showOnboarding << C{} << true;
        QTest::addRow("quit") << Id::quit << C{} << true;
    }
    void commands_areEnabledByTheirConditions()
    {
        QFETCH(Id, id);
        QFETCH(AppCommands::Conditions, conditions);
        QFETCH(bool, enabled);
        QCOMPARE(AppCommands::isEnabled(id, conditions), enabled);
    }

    void window_buildsBothMenusInOrder()
    {
        Fixture f;
        const QList<QAction*> menus = f.window->menuBar()->actions();
        // Three entries, because the edit menu sits between the two menus of commands. A failed
        // QCOMPARE leaves the function, so at() below is not reached with an index out of range.
        QCOMPARE(menus.size(), 3);
        QCOMPARE(menus.at(0)->text(), QStringLiteral("Brivane"));
        QCOMPARE(menus.at(1)->text(), QStringLiteral("Édition"));
        QCOMPARE(menus.at(2)->text(), QStringLiteral("Flux"));
        QStringList flowItems;
        // actions() also returns separators, with an empty text, so one added to this menu would
        // show up in the comparison.
        for (QAction* action : menus.at(2)->menu()->actions())
            flowItems.append(action->text());
        QCOMPARE(flowItems, QStringList({QStringLiteral("Lire un dossier de Mail…"),
                                         QStringLiteral("Revenir à la démo")}));
        // Under tests there is no self-update controller: the command stays disabled.
        QVERIFY(!commandAction(f.window.get(), Id::checkForUpdates)->isEnabled());
        QCOMPARE(f.window->size(), defaultSize);
        QCOMPARE(f.window->windowTitle(), QStringLiteral("À traiter"));
    }

    void shortcuts_triggerTheirCommand_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QString>("effect");
        QTest::addRow("Ctrl+,") << int(Qt::Key_Comma) << Qt::KeyboardModifiers(Qt::ControlModifier)
                                << QStringLiteral("settings");
        QTest::addRow("Ctrl+Shift+L")
            << int(Qt::Key_L) << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier)
            << QStringLiteral("read");
        QTest::addRow("Ctrl+Q") << int(Qt::Key_Q) << Qt::KeyboardModifiers(Qt::ControlModifier)
                                << QStringLiteral("quit");
        // The null effect equals none of the three names compared below, so this row expects both
        // sheets closed and no termination. It also shows that Shift is a required part of the
        // read shortcut.
        QTest::addRow("Ctrl+L does nothing")
            << int(Qt::Key_L) << Qt::KeyboardModifiers(Qt::ControlModifier) << QString();
    }
    void shortcuts_triggerTheirCommand()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, effect);
        Fixture f;
        QVERIFY(f.showActive());
        f.state->setShowsOnboarding(false);

        // The key goes to a widget and not to the action, so Qt's own shortcut matching has to
        // find the command. That needs an active window, hence showActive() above.
        QTest::keyClick(f.window->rootView(), Qt::Key(key), modifiers);

        // Each row checks its own effect and the absence of the others: for "quit", terminations
        // is 1 while both sheets stay closed.
        QCOMPARE(f.state->showsSettings(), effect == QLatin1String("settings"));
        QCOMPARE(f.state->showsReadSheet(), effect == QLatin1String("read"));
        QCOMPARE(f.terminations, effect == QLatin1String("quit") ? 1 : 0);
        QVERIFY(!f.state->showsOnboarding());
    }

    void menuItemsWithoutShortcut_performTheirCommand()
    {
        Fixture f;
        // With no key to send, the action is triggered directly.
        commandAction(f.window.get(), Id::showOnboarding)->trigger();
        QVERIFY(f.state->showsOnboarding());
    }

    void undoShortcuts_walkTheWindowHistory()
    {
        // Makes the position in the history readable as a number: redo adds one, undo takes one
        // away.
        struct Step : QUndoCommand
        {
            // Borrowed from the test, which owns the counter; it is followed in undo() and redo()
            // alone.
            int* value;
            explicit Step(int* v) : QUndoCommand(QStringLiteral("Déplacer")), value(v) {}
            void undo() override { --*value; }
            void redo() override { ++*value; }
        };
        Fixture f;
        QVERIFY(f.showActive());
        // The first-run onboarding sheet is window-modal: it takes the keys while it is open.
        f.state->setShowsOnboarding(false);
        int value = 0;
        // The stack takes ownership of the command and calls its redo() during the push, which is
        // why value is already 1 before any key is sent.
        f.window->findChild<QUndoStack*>()->push(new Step(&value));
        QCOMPARE(value, 1);
        QTest::keyClick(f.window->rootView(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(value, 0);
        QTest::keyClick(f.window->rootView(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(value, 1);
    }

    // The message list keeps the keys through a visit to the menu bar: a menu of the bar closed with
    // Escape, or Alt pressed and released alone, puts the bar in no keyboard mode of its own, so the
    // next J moves the list at once. Every key goes to the window, which hands it to whoever holds the
    // keys, as a keyboard's would.
    void menuBar_leavesTheKeysToTheList_data()
    {
        QTest::addColumn<QString>("menu"); // the bar's menu opened by a click, or none: Alt alone
        QTest::addRow("Brivane closed with Escape") << QStringLiteral("Brivane");
        QTest::addRow("Édition closed with Escape") << QStringLiteral("Édition");
        QTest::addRow("Flux closed with Escape") << QStringLiteral("Flux");
        QTest::addRow("Alt pressed and released alone") << QString();
    }
    void menuBar_leavesTheKeysToTheList()
    {
        QFETCH(QString, menu);
        Fixture f;
        // Has to come before the window is shown, or the first-run sheet would open and take the
        // keys.
        f.state->preferences().setOnboardingCompleted(true);
        QVERIFY(f.showActive());
        QWindow* window = f.window->windowHandle();
        auto* rows = Testing::namedChild<MessageRowsView>(f.window.get(), u"messageRows"_qs);
        // A copy taken before any key is sent; the row numbers below refer to this order, even if
        // a command changes the list later.
        const QList<WorkItem> shown = f.flow.filters()->filteredItems(true);
        QVERIFY(shown.size() >= 4);
        // Turns the focused id into a row of the copy, reading the focus afresh at each call.
        // Gives -1 when nothing is focused or the id is not among the rows.
        const auto focusedRow = [&] {
            const std::optional<QString> id = f.flow.filters()->focusedID();
            for (int row = 0; id && row < shown.size(); ++row) {
                if (shown.at(row).id == *id)
                    return row;
            }
            return -1;
        };

        // A click on the first row, then J: the list has the keys.
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {},
                          rows->visualRect(rows->model()->index(0, 0)).center());
        // The keys sent next go to the window, so the list must really hold the focus first; the
        // check polls until it does.
        QTRY_VERIFY(rows->hasFocus());
        QCOMPARE(focusedRow(), 0);
        QTest::keyClick(window, Qt::Key_J);
        QCOMPARE(focusedRow(), 1);

        QMenuBar* bar = f.window->menuBar();
        if (menu.isEmpty()) {
            // Many Qt styles hand the keyboard to the menu bar when Alt is released with no other
            // key in between; the next J would then miss the list.
            QTest::keyPress(window, Qt::Key_Alt);
            QTest::keyRelease(window, Qt::Key_Alt);
        } else {
            QAction* title = nullptr;
            for (QAction* action : bar->actions()) {
                if (action->text() == menu)
                    title = action;
            }
            // title stays null when no entry bears the row's name, and && keeps menu() from being
            // called on it.
            QVERIFY(title && title->menu());
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(title).center());
            QTRY_VERIFY(title->menu()->isVisible());
            // While one is open the arrows still walk the bar's menus.
            QTest::keyClick(window, Qt::Key_Right);
            QTRY_VERIFY(!title->menu()->isVisible());
            // For "Flux", the last entry, this holds only if the walk wraps round the end of the
            // bar.
            QVERIFY(bar->activeAction() && bar->activeAction() != title);
            // Back to the row's own menu, so that Escape closes the one the row is named after.
            QTest::keyClick(window, Qt::Key_Left);
            QTRY_VERIFY(title->menu()->isVisible());
            QTest::keyClick(window, Qt::Key_Escape);
            QTRY_VERIFY(!title->menu()->isVisible());
        }

        // One J moves the list, and so does K; the keys never went to the bar, which shows no title
        // chosen.
        QTest::keyClick(window, Qt::Key_J);
        // The focus was on row 1 before the visit to the bar. Had the bar swallowed this J, the
        // row would still be 1 here; K then brings it back from 2 to 1.
        QCOMPARE(focusedRow(), 2);
        QTest::keyClick(window, Qt::Key_K);
        QCOMPARE(focusedRow(), 1);
        QTRY_VERIFY(rows->hasFocus());
        QCOMPARE(bar->activeAction(), nullptr);
        // The commands of the bar keep their keys: the window's own undo, and a shortcut of a menu.
        auto* undo = f.window->findChild<QUndoStack*>();
        QTest::keyClick(window, Qt::Key_E);
        QCOMPARE(undo->count(), 1);
        QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
        // Undoing moves the index from 1 to 0 but keeps the command for redo, so count() would
        // still be 1 and prove nothing.
        QCOMPARE(undo->index(), 0);
        QTest::keyClick(window, Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(f.state->showsReadSheet());
    }

    // Behind a sheet (here the onboarding, with a field of its own holding the focus) the window's own
    // commands and shortcuts are off, while the application's stay: "Paramètres…" opens the settings
    // over it, "Quitter" asks the quit guard, the menu "Brivane" opens. When the last sheet closes the
    // focus goes back to the control that had it.
    void applicationCommands_stayLiveBehindASheet_data()
    {
        QTest::addColumn<bool>("trashRunning");
        QTest::addRow("no trash run") << false;
        QTest::addRow("during a trash run") << true;
    }
    void applicationCommands_stayLiveBehindASheet()
    {
        QFETCH(bool, trashRunning);
        RootView::Parts parts;
        // Builds a factory for a bare dialog with one field to hold the focus. The name is
        // captured by value because the factory runs after this lambda has returned, and
        // openSheet() later finds the dialog by it. The parent owns the dialog.
        const auto sheetWithAField = [](const QString& name) {
            return [name](AppState&, QWidget* parent) -> QDialog* {
                auto* sheet = new QDialog(parent);
                sheet->setObjectName(name);
                auto* layout = new QVBoxLayout(sheet);
                layout->addWidget(new QLineEdit);
                sheet->resize(400, 200);
                return sheet;
            };
        };
        parts.makeOnboardingSheet = sheetWithAField(QStringLiteral("onboardingSheet"));
        parts.makeSettingsSheet = sheetWithAField(QStringLiteral("settingsSheet"));
        // The function passed here answers whether a trash run is under way, which decides below
        // whether quitting goes through.
        MainWindow::Options withSheets = options(false, [trashRunning] { return trashRunning; });
        withSheets.parts = parts;
        Fixture f(std::move(withSheets));
        QVERIFY(f.showActive());
        // The sheet is closed so that the field behind can take the focus, then opened again over
        // it.
        f.state->setShowsOnboarding(false);
        auto* behind = new QLineEdit(f.window->rootView());
        // A child added to a parent already on screen stays hidden until shown, and a hidden
        // widget cannot take the focus.
        behind->show();
        behind->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), behind);
        f.state->setShowsOnboarding(true);
        QDialog* onboarding = openSheet(f.window.get(), u"onboardingSheet"_qs);
        QVERIFY(onboarding);
        // The focus moves only once the sheet is active. Waiting for it also ensures that the keys
        // below are sent to a widget inside the sheet.
        QTRY_VERIFY(onboarding->isAncestorOf(QApplication::focusWidget()));

        const QList<QAction*> menus = f.window->menuBar()->actions();
        QVERIFY(f.window->menuBar()->isEnabled());
        QVERIFY(menus.at(0)->isEnabled());  // "Brivane"
        QVERIFY(!menus.at(1)->isEnabled()); // "Édition"
        QVERIFY(!menus.at(2)->isEnabled()); // "Flux"
        // The same keys open the read sheet at the end of the test, once no sheet is left.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(!f.state->showsReadSheet());

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Comma, Qt::ControlModifier);
        QVERIFY(f.state->showsSettings());
        QDialog* settings = openSheet(f.window.get(), u"settingsSheet"_qs);
        QVERIFY(settings);
        QTRY_VERIFY(settings->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, Qt::ControlModifier);
        // With a trash run under way the quit is refused and one alert is raised, so 0 and 1;
        // without it the counts are 1 and 0.
        QCOMPARE(f.terminations, trashRunning ? 0 : 1);
        QCOMPARE(f.alerts.size(), trashRunning ? 1 : 0);

        settings->reject();
        // One sheet is still open, so the focus goes back to that sheet first and not to the
        // window's field.
        QTRY_VERIFY(onboarding->isAncestorOf(QApplication::focusWidget()));
        onboarding->reject();
        QTRY_COMPARE(QApplication::focusWidget(), behind);
        // The actions fetched earlier are pointers to the live entries, so this reads the present
        // state of "Flux".
        QVERIFY(menus.at(2)->isEnabled());
        QTest::keyClick(behind, Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(f.state->showsReadSheet());
    }
};

// Supplies main() with a QApplication, which widgets need. The include after it is required
// because a class with Q_OBJECT is defined in a .cpp.
QTEST_MAIN(MainWindowCommandsTest)
#include "tst_MainWindowCommands.moc"
