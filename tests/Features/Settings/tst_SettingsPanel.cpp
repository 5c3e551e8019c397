/*
 * Follows the settings panes from the stored flag that lists the advanced ones to the page shown
 * on screen. SettingsPaneModel takes the flag from a defaults store when it is built or refreshed,
 * and its rows feed the panel's list. A click or Return in that list changes the model's pane, and
 * the panel then shows a page from that pane's builder, or an empty one. The model tests need no
 * window; the panel tests go through PanelFixture, whose show() must succeed before keys and
 * clicks are sent.
 */
#include "Core/Persistence/Defaults.h"
#include "Core/Persistence/SettingsDefaults.h"
#include "Features/Chrome/ChromeSymbolButton.h"
#include "Features/Chrome/SidebarModel.h"
#include "Features/Settings/SettingsPaneModel.h"
#include "Features/Settings/SettingsPanel.h"
#include "Features/Settings/SettingsParts.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/Theme.h"
#include "support/NamedChild.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace Corvelle;
using namespace SettingsParts;

Q_DECLARE_METATYPE(Corvelle::SettingsPane)

namespace {

// Reads the display text of column 0 in row order, headings included, so one comparison covers
// both the content and the order of the list.
QStringList titles(const QAbstractItemModel& model)
{
    QStringList result;
    for (int row = 0; row < model.rowCount(); ++row)
        result.append(model.index(row, 0).data().toString());
    return result;
}

// The first entry is a heading, so these four rows offer three panes.
const QStringList basicRows{QStringLiteral("Préférences"), QStringLiteral("Général"), QStringLiteral("IA"),
                            QStringLiteral("À propos")};
// Expected directly after basicRows when the flag is on: one more heading and two panes, seven
// rows in all.
const QStringList advancedRows{QStringLiteral("Avancé"), QStringLiteral("Diagnostic"),
                               QStringLiteral("Administration")};

// A line edit that takes Escape for itself, as a search field clearing its text would.
class EscapeTakingField : public QLineEdit
{
protected:
    // A key event that a widget leaves unaccepted goes on to its parent, which is how Escape
    // travels from a control up to the panel. Accepting it here ends that journey; other keys keep
    // their usual editing behaviour.
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape) {
            clear();
            event->accept();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }
};

// A panel whose page builders count their calls and name their pages.
struct PanelFixture
{
    // Members are destroyed in reverse order, so the store and the counters declared first are
    // still there while the panel and then the model go.
    InMemoryDefaults defaults;
    QHash<SettingsPane, int> built;
    std::unique_ptr<SettingsPaneModel> model; // outlives the panel
    std::unique_ptr<SettingsPanel> panel;

    // The order matters: the flag is stored before the model is built, since the model reads it
    // then, and the model exists before the panel that receives its pointer.
    explicit PanelFixture(bool adminTools = false, bool withAbout = true)
    {
        if (adminTools)
            defaults.setValue(QString::fromLatin1(SettingsPanes::adminToolsKey), true);
        SettingsPanel::Pages pages;
        // Makes one builder per pane. The inner function keeps `this`, so the fixture must stay
        // where it was constructed, and it keeps `name` as a bare pointer, which is fine for the
        // string literals passed below.
        const auto builder = [this](SettingsPane pane, const char* name) {
            return [this, pane, name]() -> QWidget* {
                // A pane not yet counted starts at 0 in the hash, so its first build gives 1.
                ++built[pane];
                // Handed over without a parent; from then on the panel shows it and destroys it
                // when another page replaces it.
                auto* page = new QWidget;
                page->setObjectName(QString::fromLatin1(name));
                return page;
            };
        };
        // Diagnostics and administration get no builder here, whatever the arguments, so choosing
        // them shows the empty page.
        pages.general = builder(SettingsPane::general, "generalPage");
        pages.ai = builder(SettingsPane::ai, "aiPage");
        if (withAbout)
            pages.about = builder(SettingsPane::about, "aboutPage");
        model = std::make_unique<SettingsPaneModel>(defaults);
        panel = std::make_unique<SettingsPanel>(model.get(), std::move(pages));
    }

    // Waits for an active window, not just a visible one: keyboard focus, and so hasFocus(),
    // depends on it. Callers check the result before going on.
    bool show()
    {
        panel->show();
        panel->activateWindow();
        return QTest::qWaitForWindowActive(panel.get());
    }

    // Clicks the first row with this title. visualRect() is in viewport coordinates, so the click
    // is sent to the viewport and not to the list itself.
    void click(const QString& title)
    {
        QListView* list = panel->paneList();
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            const QModelIndex index = list->model()->index(row, 0);
            if (index.data().toString() == title) {
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
                return;
            }
        }
        // QFAIL records the failure and returns from this helper only; the calling test carries on
        // with its next line.
        QFAIL(qPrintable(QStringLiteral("no row ") + title));
    }

    ChromeSymbolButton* closeButton() const
    {
        return Testing::namedChild<ChromeSymbolButton>(panel.get(), u"settingsCloseButton"_qs);
    }
};

// The row that lists `pane`, found through the rows' pane role; -1 when it is not listed.
int rowOf(const QAbstractItemModel& model, SettingsPane pane)
{
    // Searches down from row 0 and stops at the first hit. The role holds the pane as a number,
    // hence the cast.
    const QModelIndexList found =
        model.match(model.index(0, 0), SettingsPaneModel::PaneRole, int(pane), 1, Qt::MatchExactly);
    return found.isEmpty() ? -1 : found.first().row();
}

} // namespace

class SettingsPanelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The panel tests compare sizes and row positions, so fonts and appearance are settled before
    // the first panel is built.
    void initTestCase()
    {
        DS::Font::registerFonts();
        DS::Theme::instance().setSetting(DS::AppearanceSetting::light);
    }

    void panes_followTheHiddenFlag_data()
    {
        QTest::addColumn<QVariant>("flag");
        QTest::addColumn<bool>("listed");
        // An invalid QVariant stands for a key that was never stored; the test then skips
        // setValue.
        QTest::addRow("missing") << QVariant() << false;
        QTest::addRow("false") << QVariant(false) << false;
        QTest::addRow("true") << QVariant(true) << true;
        // A hand-written value of another type is not a yes.
        QTest::addRow("text") << QVariant(QStringLiteral("true")) << false;
        // QVariant::toBool() would turn both this 1 and the text "true" into true, so these two
        // rows fail if the flag is merely converted instead of being checked for its type.
        QTest::addRow("number") << QVariant(qint64(1)) << false;
    }
    void panes_followTheHiddenFlag()
    {
        QFETCH(QVariant, flag);
        QFETCH(bool, listed);
        InMemoryDefaults defaults;
        if (flag.isValid())
            defaults.setValue(QStringLiteral("admin.tools.v1"), flag);
        QCOMPARE(SettingsPanes::adminToolsEnabled(defaults), listed);

        // panes lists administration before about; the list shows it after, under "Avancé".
        QList<SettingsPane> order;
        // Collects the order of the static list, which differs from that of the rows on screen:
        // with the flag on, about comes last here but fourth in the model, before the second
        // heading.
        for (const SettingsPanes::Entry& entry : SettingsPanes::panes(listed))
            order.append(entry.pane);
        const QList<SettingsPane> expected =
            listed ? QList<SettingsPane>{SettingsPane::general, SettingsPane::ai, SettingsPane::diagnostics,
                                         SettingsPane::admin, SettingsPane::about}
                   : QList<SettingsPane>{SettingsPane::general, SettingsPane::ai, SettingsPane::about};
        QCOMPARE(order, expected);

        SettingsPaneModel model(defaults);
        // Watches the model for breaches of the item model rules and reports them as failures of
        // this test.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(titles(model), listed ? basicRows + advancedRows : basicRows);
        // The program reads the flag, never writes it.
        QCOMPARE(defaults.value(QStringLiteral("admin.tools.v1")), flag);
    }

    // The flag written by hand in the settings file while the program runs (its values loaded at the
    // start) shows at the next reading: a list built again (the next opening) or refreshed lists the
    // advanced panes; taken out again, or the file broken or gone, they go.
    void flag_writtenByHandWhileRunning_showsAtTheNextReading()
    {
        // The folder is deleted with this object, and the test stays away from the user's own
        // settings file.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("defaults.json"));
        // Replaces the whole file. The QFile closes when the lambda returns, so the bytes are on
        // disk before the next reading. A failed check inside leaves only the lambda.
        const auto write = [&path](const QByteArray& bytes) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(file.write(bytes), bytes.size());
        };
        // Starts with an unrelated value and no flag, so the file is valid but lists only the
        // basic panes.
        write(R"({"flow.listWidth": {"double": 420}})");
        SettingsDefaults defaults(path);
        // Built before the flag is written and kept alive, to show later what refresh() does to a
        // list that already exists.
        SettingsPaneModel earlier(defaults);
        QCOMPARE(titles(earlier), basicRows);

        write(R"({"flow.listWidth": {"double": 420}, "admin.tools.v1": true})");
        // A new model over the same defaults object sees the edit, so the flag comes from the file
        // as it is now and not from the values loaded at the start.
        QCOMPARE(titles(SettingsPaneModel(defaults)), basicRows + advancedRows);
        earlier.refresh();
        QCOMPARE(titles(earlier), basicRows + advancedRows);

        write(R"({"admin.tools.v1": false})");
        QCOMPARE(titles(SettingsPaneModel(defaults)), basicRows);
        // The closing brace is left out on purpose: the text still says true, but the JSON does
        // not parse, so the flag counts as off.
        write(R"({"admin.tools.v1": true)");
        QCOMPARE(titles(SettingsPaneModel(defaults)), basicRows);
        QVERIFY(QFile::remove(path));
        QCOMPARE(titles(SettingsPaneModel(defaults)), basicRows);
    }

    // Goes through all seven rows, with the flag on so that the advanced ones are covered too.
    void rows_haveTheirSymbolsAndNeverACount()
    {
        InMemoryDefaults defaults;
        defaults.setValue(QStringLiteral("admin.tools.v1"), true);
        SettingsPaneModel model(defaults);
        // The position in this list is the row number. Rows 0 and 4 have no symbol, and the loop
        // takes that as the mark of a heading.
        const QStringList symbols{QString(),
                                  QStringLiteral("gearshape"),
                                  QStringLiteral("key"),
                                  QStringLiteral("info.circle"),
                                  QString(),
                                  QStringLiteral("wrench.and.screwdriver"),
                                  QStringLiteral("chart.bar")};
        for (int row = 0; row < model.rowCount(); ++row) {
            const QModelIndex index = model.index(row);
            QCOMPARE(index.data(SidebarModel::SymbolRole).toString(), symbols.at(row));
            // toInt() also gives 0 when the role holds nothing, so a row without a count passes.
            QCOMPARE(index.data(SidebarModel::CountRole).toInt(), 0);
            const bool header = symbols.at(row).isEmpty();
            QCOMPARE(SidebarModel::RowKind(index.data(SidebarModel::KindRole).toInt()) ==
                         SidebarModel::RowKind::header,
                     header);
            // Activating a heading is refused, while a pane row returns true even when it is
            // already chosen, as row 1 is on this fresh model. The loop thus moves the choice from
            // pane to pane as it goes.
            QCOMPARE(model.activate(row), !header);
        }
    }

    // The flag is not observed: a change shows at the next refresh (a redraw of the list, or the next
    // opening), by inserting or removing the advanced rows; the chosen pane stays.
    void refresh_listsOrUnlistsTheAdvancedRows()
    {
        InMemoryDefaults defaults;
        SettingsPaneModel model(defaults);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The three spies tell rows being added or removed apart from a full reset, which would
        // make a view drop its current row and scroll position.
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        defaults.setValue(QStringLiteral("admin.tools.v1"), true);
        // The store has changed but the model has not been refreshed, so the list must still be
        // the old one.
        QCOMPARE(titles(model), basicRows);
        model.refresh();
        QCOMPARE(titles(model), basicRows + advancedRows);
        // One signal covers the heading and both panes, since they go in as a single block.
        QCOMPARE(inserted.size(), 1);
        QVERIFY(model.activate(rowOf(model, SettingsPane::admin)));
        defaults.setValue(QStringLiteral("admin.tools.v1"), false);
        model.refresh();
        // The second refresh finds the list already up to date, so the removal count below stays
        // at 1.
        model.refresh();
        QCOMPARE(titles(model), basicRows);
        QCOMPARE(removed.size(), 1);
        QCOMPARE(reset.size(), 0);
        // The chosen pane outlives its row: administration is still current although the list no
        // longer has it, so rowOf() gives -1. Code that looks up the current row must cope with
        // that.
        QCOMPARE(model.pane(), SettingsPane::admin);
        QCOMPARE(rowOf(model, SettingsPane::admin), -1);
    }

    void activate_notifiesOnlyOnAChange()
    {
        InMemoryDefaults defaults;
        SettingsPaneModel model(defaults);
        QSignalSpy changed(&model, &SettingsPaneModel::paneChanged);
        QSignalSpy data(&model, &QAbstractItemModel::dataChanged);
        QCOMPARE(model.pane(), SettingsPane::general);
        // Choosing the current pane again succeeds but sends nothing, so the return value says
        // that the row can be chosen, not that something changed.
        QVERIFY(model.activate(rowOf(model, SettingsPane::general)));
        QCOMPARE(changed.size(), 0);
        QVERIFY(model.activate(rowOf(model, SettingsPane::about)));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(data.size(), 2); // the row left and the row chosen
        QVERIFY(model.index(rowOf(model, SettingsPane::about)).data(SidebarModel::SelectedRole).toBool());
        QVERIFY(!model.index(rowOf(model, SettingsPane::general)).data(SidebarModel::SelectedRole).toBool());
    }

    void panel_showsTheAdministrationRowBelowAbout()
    {
        // The flag is on, so all five panes are listed and their order can be read from the
        // screen.
        PanelFixture f(true);
        QVERIFY(f.show());
        QCOMPARE(f.panel->size(), QSize(900, 640));
        QCOMPARE(Testing::namedChild<QWidget>(f.panel.get(), u"settingsPaneColumn"_qs)->width(), 230);
        const QAbstractItemModel* model = f.panel->paneList()->model();
        // Top edge of a pane's row as the view lays it out; growing values mean rows further down.
        // The row number comes from the fixture's model and is used on the list's own.
        const auto top = [&](SettingsPane pane) {
            return f.panel->paneList()->visualRect(model->index(rowOf(*f.model, pane), 0)).top();
        };
        QVERIFY(top(SettingsPane::general) < top(SettingsPane::ai));
        QVERIFY(top(SettingsPane::ai) < top(SettingsPane::about));
        QVERIFY(top(SettingsPane::about) < top(SettingsPane::diagnostics));
        QVERIFY(top(SettingsPane::diagnostics) < top(SettingsPane::admin));
    }

    // Choosing a row builds its page anew and destroys the one shown before; a pane without a builder
    // shows an empty page.
    void choosingARow_replacesThePage()
    {
        // Flag on, about without a builder: two panes have a page to build and three fall back to
        // the empty one.
        PanelFixture f(true, false);
        QVERIFY(f.show());
        QCOMPARE(f.model->pane(), SettingsPane::general);
        QCOMPARE(shownPage(f.panel.get())->objectName(), QStringLiteral("generalPage"));
        // A QPointer turns null when its widget is destroyed, which lets the test see the old page
        // go.
        QPointer<QWidget> general = shownPage(f.panel.get());

        f.click(QStringLiteral("IA"));
        QCOMPARE(f.model->pane(), SettingsPane::ai);
        QCOMPARE(shownPage(f.panel.get())->objectName(), QStringLiteral("aiPage"));
        // Retries for a while, as the old page may be destroyed only once the event loop runs.
        QTRY_VERIFY(!general);

        f.click(QStringLiteral("À propos"));
        QCOMPARE(shownPage(f.panel.get())->objectName(), QStringLiteral("emptySettingsPage"));
        f.click(QStringLiteral("Administration"));
        // A missing builder affects only the page; the model still moves to the chosen pane.
        QCOMPARE(f.model->pane(), SettingsPane::admin);
        QCOMPARE(shownPage(f.panel.get())->objectName(), QStringLiteral("emptySettingsPage"));

        // From the keyboard: Return on the current row.
        QListView* list = f.panel->paneList();
        list->setFocus(Qt::TabFocusReason);
        // Return acts on the list's current row, so that row is set first.
        list->setCurrentIndex(list->model()->index(rowOf(*f.model, SettingsPane::general), 0));
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(f.model->pane(), SettingsPane::general);
        // General was built when the panel opened and again after Return, which gives 2; the IA
        // page was shown once. A panel that kept its old pages would leave general at 1.
        QCOMPARE(f.built.value(SettingsPane::general), 2);
        QCOMPARE(f.built.value(SettingsPane::ai), 1);
    }

    // The close button acts on a click and leaves the keys in the pane list; Tab reaches it.
    void closeButton_takesFocusByTabOnly()
    {
        PanelFixture f;
        QVERIFY(f.show());
        QSignalSpy closing(f.panel.get(), &SettingsPanel::closeRequested);
        QListView* list = f.panel->paneList();
        ChromeSymbolButton* close = f.closeButton();
        list->setFocus(Qt::TabFocusReason);
        // Focus can arrive a little after the call, so this waits for it before the button is
        // pressed.
        QTRY_VERIFY(list->hasFocus());
        // Press and release are sent apart so that focus can be checked while the button is still
        // down, the moment a click would normally take it.
        QTest::mousePress(close, Qt::LeftButton);
        QVERIFY(!close->hasFocus());
        QVERIFY(list->hasFocus());
        QTest::mouseRelease(close, Qt::LeftButton);
        QCOMPARE(closing.size(), 1);
        QVERIFY(list->hasFocus());

        // Each Tab goes to whichever widget holds focus by then, because focus moves at every
        // step. The limit of 20 turns an unreachable button into a failure instead of an endless
        // loop.
        for (int step = 0; step < 20 && !close->hasFocus(); ++step)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(close->hasFocus());
    }

    // Counts requests across several sources with one spy, so each step must add exactly one,
    // except the last, which must add none.
    void escapeOrTheCloseButton_askToClose()
    {
        PanelFixture f;
        QVERIFY(f.show());
        QSignalSpy closing(f.panel.get(), &SettingsPanel::closeRequested);
        QCOMPARE(f.closeButton()->accessibleName(), QStringLiteral("Fermer"));
        QCOMPARE(f.closeButton()->toolTip(), QStringLiteral("Fermer"));
        QCOMPARE(f.closeButton()->size(), QSize(28, 28));
        QTest::mouseClick(f.closeButton(), Qt::LeftButton);
        QCOMPARE(closing.size(), 1);

        // From the pane list, and from a page control that leaves the key alone.
        f.panel->paneList()->setFocus();
        QTest::keyClick(f.panel->paneList(), Qt::Key_Escape);
        QCOMPARE(closing.size(), 2);
        // A plain line edit does not use Escape, so the key passes up through the page to the
        // panel.
        auto* plain = new QLineEdit(shownPage(f.panel.get()));
        plain->show();
        plain->setFocus();
        QTest::keyClick(plain, Qt::Key_Escape);
        QCOMPARE(closing.size(), 3);

        // A control that takes Escape first keeps the panel open.
        auto* field = new EscapeTakingField;
        field->setParent(shownPage(f.panel.get()));
        field->setText(QStringLiteral("recherche"));
        // A child added to a page already on screen stays hidden until shown, and a hidden widget
        // cannot take the focus.
        field->show();
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Escape);
        QCOMPARE(closing.size(), 3);
        // The emptied text proves that the key did reach the field, so the unchanged count is not
        // just a lost key press.
        QVERIFY(field->text().isEmpty());
    }
};

QTEST_MAIN(SettingsPanelTest)
#include "tst_SettingsPanel.moc"
