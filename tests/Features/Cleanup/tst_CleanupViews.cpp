/*
 * Shows the clean-up widgets in real windows, drives them by clicks, keys or direct calls on the
 * model, and checks that widgets, model and service agree. A fresh service and model are made
 * before each test, and the views are locals of the tests, so they are gone before the model they
 * point to is reset. Work that ends later is paced by the fake service: a test sets a hold flag,
 * looks at the state in between, releases the work and waits for the result within a time bound.
 * Many expected texts are built with CleanupPresentation, so those checks are about the wiring and
 * not the wording.
 */
#include "CleanupViewFixtures.h"
#include "Features/Cleanup/CleanupConfirmDialog.h"
#include "Features/Cleanup/CleanupGroupSection.h"
#include "Features/Cleanup/CleanupModel.h"
#include "Features/Cleanup/CleanupPresentation.h"
#include "Features/Cleanup/CleanupResultsView.h"
#include "Features/Cleanup/CleanupRowDelegate.h"
#include "Features/Cleanup/CleanupRowsModel.h"
#include "Features/Cleanup/CleanupScanningView.h"
#include "Features/Cleanup/CleanupSetupPage.h"
#include "Features/Cleanup/CleanupView.h"
#include "Features/Shared/ActivityIndicator.h"
#include "Features/Shared/DSButton.h"
#include "Features/Shared/DottedUnderline.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/MenuButtons.h"
#include "Features/Shared/Notices.h"
#include "Features/Shared/Theme.h"
#include "Features/Shared/TokenLabel.h"
#include "Features/Shared/ToolColumn.h"
#include "support/HangBound.h"
#include "support/LayoutFaults.h"
#include "support/NamedChild.h"
#include "support/ShownLook.h"
#include "support/ViewRenders.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <memory>

using namespace Corvelle;
using namespace CleanupViewFixtures;
using Kind = CleanupModel::Phase::Kind;
using DS::Appearance;

namespace {

// Upper bound for the waits below. A wait ends as soon as its condition holds, so the bound costs
// time only when a test is about to fail.
constexpr int deadline = Testing::hangBoundMs;

// Builds a group by hand, without any scan. The id, subject, size and age all grow with the index,
// so rows that were swapped or shown twice would be noticed: message 2 has id 12, 3000 bytes and
// an age of 2 days.
CleanupGroup groupOf(CleanupKind kind, int count)
{
    CleanupGroup group{kind, {}, QStringLiteral("Expéditeurs automatiques")};
    for (int i = 0; i < count; ++i) {
        MailboxMessage m;
        m.id = 10 + i;
        m.subject = QStringLiteral("Sujet %1").arg(i);
        m.sender = QStringLiteral("news@boutique.fr");
        m.sizeBytes = 1000 * (i + 1);
        m.ageDays = i;
        group.messages.append(m);
    }
    return group;
}

// Reads the label's full text, which may be longer than what is drawn when the label is cut. The
// child must exist, since the result of the search is used at once.
QString text(const QWidget* parent, const char* name)
{
    return Testing::namedChild<DS::TokenLabel>(parent, QString::fromLatin1(name))->text();
}

// The screen's banner: the newest of its notices, since one replaced or cleared leaves by sliding away.
DS::DSNotice* shownNotice(const QWidget* screen)
{
    return Testing::newestChild<DS::DSNotice>(screen, u"cleanupNotice"_qs);
}

// The trash confirmation open over the screen's window, if any.
CleanupConfirmDialog* confirmation(const QWidget* screen)
{
    return Testing::newestChild<CleanupConfirmDialog>(screen->window(), u"cleanupConfirmDialog"_qs);
}

// The rows shown by a group section's list.
QAbstractItemModel* rowsOf(const QWidget* section)
{
    return Testing::namedChild<CleanupRowsList>(section, u"cleanupRows"_qs)->model();
}

// The results' section of a group.
CleanupGroupSection* sectionOf(const QWidget* results, CleanupKind kind)
{
    // A section is found by its group's kind, through the object name, and not by its place on the
    // page.
    return Testing::namedChild<CleanupGroupSection>(results,
                                                    u"cleanupGroup-"_qs + CleanupKinds::rawValue(kind));
}

} // namespace

// The clean-up screens over a real clean-up model and an in-memory Mail: page choice by phase, the
// set-up pickers, the scanning page, the results summary and action bar, group sections with their
// paged rows, the confirmation, the banner, and screenshots of every phase in both appearances.
class TestCleanupViews : public QObject
{
    Q_OBJECT
private:
    // The context hands out bare pointers to this object and to the service, so both must stay
    // alive as long as the model may still be working with them.
    std::unique_ptr<QObject> m_owner;
    std::unique_ptr<FakeCleanupService> m_service;
    std::unique_ptr<CleanupModel> m_model;
    std::function<QDateTime()> m_clock; // swapped by a test that steps the time

    CleanupContext context() const { return CleanupContext{m_owner.get(), m_service.get()}; }
    // The screen gets a function and not a context: the pointers are read again at each call, and
    // the function is valid only while this test object lives.
    CleanupView::ContextProvider provider() const
    {
        return [this] { return context(); };
    }

    // The accounts read and the inbox scanned: the model shows its results.
    void scanned(int messages)
    {
        // The folder is filled before the scan starts, as the scan is not held here and may read
        // it straight away.
        m_service->folder = generatedMessages(messages);
        m_model->loadAccounts(context());
        // The accounts arrive later than the call returns, and the scan needs the mailbox that is
        // picked once they are there.
        QTRY_VERIFY_WITH_TIMEOUT(m_model->mailbox().has_value(), deadline);
        m_model->scan(context());
        QTRY_COMPARE_WITH_TIMEOUT(m_model->phase().kind(), Kind::results, deadline);
    }

    // The screen shows the page named `name` and none of the other two.
    static bool shownPage(const CleanupView* view, const QString& name)
    {
        // All three pages are looked at, so the answer is false both when two pages show at once
        // and when none does. A page counts as visible only if the screen itself is shown.
        for (const QString& page : {u"cleanupSetup"_qs, u"cleanupScanning"_qs, u"cleanupResults"_qs}) {
            if (Testing::namedChild<QWidget>(view, page)->isVisible() != (page == name))
                return false;
        }
        return true;
    }

    // Gives back an empty pointer if the window never appears, because QVERIFY can only be used in
    // a function that returns nothing. The caller must therefore check the pointer before using
    // it.
    std::unique_ptr<CleanupView> shownScreen()
    {
        auto view = std::make_unique<CleanupView>(m_model.get(), provider());
        view->resize(900, 640);
        view->show();
        if (!QTest::qWaitForWindowExposed(view.get()))
            return {};
        return view;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Set before any screen is built, so that numbers and sizes are formatted the French way
        // whatever the machine's own language.
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        DS::ensureResources();
        DS::Font::registerFonts();
    }

    // Runs before each test and also before each row of a test with a table, so no selection,
    // notice or phase passes from one row to the next.
    void init()
    {
        m_owner = std::make_unique<QObject>();
        m_service = std::make_unique<FakeCleanupService>();
        // Puts the real time back, in case the test before this one had swapped the clock.
        m_clock = [] { return QDateTime::currentDateTimeUtc(); };
        // The model asks m_clock at each reading instead of keeping a copy of it, so a test can
        // swap the clock after the model is made.
        m_model = std::make_unique<CleanupModel>([this] { return m_clock(); });
        // The appearance outlives a test, and those that turn it dark do not turn it back.
        ViewRenders::setAppearance(Appearance::light);
    }

    void cleanup()
    {
        // The model goes first, while the service it works with still exists.
        m_model.reset();
        m_service.reset();
    }

    // --- rows of a group

    void rows_pageByOneHundredTwenty_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("shown");     // rows after 0, 1, 2 … clicks
        QTest::addColumn<QList<int>>("remaining"); // messages left after each
        // Pages hold 120 rows, and the two lists run in step: the first entry is the state before
        // any click. 300 messages show 120, 240, then 300 rows, with 180, 60, then 0 left. 120
        // fill one page exactly, and 121 leave a second page of a single row.
        QTest::addRow("120") << 120 << QList<int>{120} << QList<int>{0};
        QTest::addRow("121") << 121 << QList<int>{120, 121} << QList<int>{1, 0};
        QTest::addRow("300") << 300 << QList<int>{120, 240, 300} << QList<int>{180, 60, 0};
    }
    void rows_pageByOneHundredTwenty()
    {
        QFETCH(int, count);
        QFETCH(QList<int>, shown);
        QFETCH(QList<int>, remaining);
        CleanupRowsModel rows(m_model.get(), groupOf(CleanupKind::promotions, count));
        // Watches the model during the whole test and checks that its signals and indexes keep to
        // Qt's rules; a breach fails the test even where no line below looks for it.
        QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy inserted(&rows, &QAbstractItemModel::rowsInserted);
        for (qsizetype step = 0; step < shown.size(); ++step) {
            // The first round only reads the opening page; the button is pressed from the second
            // round on.
            if (step > 0)
                rows.showMore();
            QCOMPARE(rows.rowCount(), shown.at(step));
            QCOMPARE(rows.remaining(), remaining.at(step));
        }
        // Three states take two clicks: 300 messages give two inserts, and 120 give none.
        QCOMPARE(inserted.size(), shown.size() - 1); // pages come as inserts, never as a reset
    }

    void rows_followTheSelectionAndShowTheirTexts()
    {
        CleanupGroup group = groupOf(CleanupKind::old, 3);
        // Message 1 loses its subject and message 2 becomes 800 days old, which is 2 whole years
        // of 365 days. Message 0 keeps its age of 0, shown as today.
        group.messages[1].subject.clear();
        group.messages[2].ageDays = 800;
        CleanupRowsModel rows(m_model.get(), group);
        QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(rows.index(1).data(CleanupRowsModel::SubjectRole).toString(),
                 QStringLiteral("(sans objet)"));
        QCOMPARE(rows.index(0).data(CleanupRowsModel::AgeRole).toString(), QStringLiteral("aujourd'hui"));
        QCOMPARE(rows.index(2).data(CleanupRowsModel::AgeRole).toString(), QStringLiteral("2 ans"));
        QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
        // The change is made in the clean-up model, not in the rows, so the rows must hear of it
        // and pass it on.
        m_model->toggle(group.messages.at(1));
        QCOMPARE(changed.size(), 1);
        // The third argument of dataChanged is the list of changed roles. An empty list would mean
        // that everything changed, so the exact role is asked for.
        QCOMPARE(changed.first().at(2).value<QList<int>>(), QList<int>{CleanupRowsModel::SelectedRole});
        QVERIFY(rows.index(1).data(CleanupRowsModel::SelectedRole).toBool());
        QVERIFY(!rows.index(0).data(CleanupRowsModel::SelectedRole).toBool());
    }

    void rowFill_selectionWinsOverHover()
    {
        // Tells the caller that nothing is to be painted; the returned token has no meaning then.
        // It starts as false, so the last call has to set it, while the first two must leave it or
        // make it false.
        bool clear = false;
        // The first argument is the selection and the second the pointer's presence: with both
        // true the selection's colour is used.
        QCOMPARE(CleanupRowDelegate::fillToken(true, true, &clear), DS::Palette::Token::accentSoft);
        QVERIFY(!clear);
        QCOMPARE(CleanupRowDelegate::fillToken(false, true, &clear), DS::Palette::Token::hover);
        QVERIFY(!clear);
        CleanupRowDelegate::fillToken(false, false, &clear);
        QVERIFY(clear);
    }

    // --- group section

    void section_expandsPagesAndSelectsTheWholeGroup()
    {
        scanned(400);
        CleanupGroup group;
        // Takes a copy of the last group that is large enough. At least 122 messages are needed,
        // so that the first page leaves more than one row for the next.
        for (const CleanupGroup& g : m_model->groups()) {
            if (g.messages.size() > 121)
                group = g;
        }
        // If no group was large enough, `group` is still the empty one it began as, and the test
        // ends here instead of going on with it.
        QVERIFY2(group.messages.size() > 121, "a group larger than a page");
        const int count = int(group.messages.size());
        CleanupGroupSection section(m_model.get(), group);
        section.resize(700, 400);
        section.show();
        QVERIFY(QTest::qWaitForWindowExposed(&section));
        // A section starts folded, with its list hidden, since nothing has been expanded in the
        // model yet.
        QVERIFY(!Testing::namedChild<CleanupRowsList>(&section, u"cleanupRows"_qs)->isVisible());
        QCOMPARE(Testing::namedChild<DS::DSButton>(&section, u"selectGroupButton"_qs)->text(),
                 QStringLiteral("Sélectionner les %1").arg(count));
        QCOMPARE(Testing::namedChild<DS::TokenLabel>(&section, u"groupHeaderLine"_qs)->text(),
                 CleanupPresentation::groupHeaderLine(group));

        QTest::mouseClick(Testing::namedChild<QAbstractButton>(&section, u"expandButton"_qs), Qt::LeftButton);
        // The unfolded state is kept in the model by kind, not in the section, so a section built
        // later can start out unfolded.
        QVERIFY(m_model->expanded().contains(group.kind));
        QVERIFY(Testing::namedChild<CleanupRowsList>(&section, u"cleanupRows"_qs)->isVisible());
        QCOMPARE(rowsOf(&section)->rowCount(), 120);
        // The list is as tall as all its rows together, so it has nothing to scroll by itself;
        // scrolling is left to the page around it.
        QCOMPARE(Testing::namedChild<CleanupRowsList>(&section, u"cleanupRows"_qs)->height(),
                 120 * CleanupRowDelegate::rowHeight());
        QVERIFY(Testing::namedChild<DS::DSButton>(&section, u"pagingButton"_qs)->isVisible());
        // With 300 messages, for example, the button speaks of the 180 still to come.
        QCOMPARE(Testing::namedChild<DS::DSButton>(&section, u"pagingButton"_qs)->text(),
                 CleanupPresentation::pagingButtonText(count - 120));
        QCOMPARE(Testing::namedChild<DS::DottedUnderlineLabel>(&section, u"pagingNote"_qs)->text(),
                 CleanupPresentation::pagingNote(count));
        QCOMPARE(Testing::namedChild<QAbstractButton>(&section, u"expandButton"_qs)->accessibleName(),
                 QStringLiteral("Replier ") + CleanupKinds::title(group.kind));

        // "Sélectionner les n" takes the messages not shown yet too.
        QTest::mouseClick(Testing::namedChild<DS::DSButton>(&section, u"selectGroupButton"_qs),
                          Qt::LeftButton);
        // The expected number comes from a set of ids, because the selection is a set too: a
        // repeated id would count once on both sides.
        QCOMPARE(m_model->selection().size(), QSet<qint64>([&] {
                                                  QSet<qint64> ids;
                                                  for (const auto& m : group.messages)
                                                      ids.insert(m.id);
                                                  return ids;
                                              }())
                                                  .size());
        QCOMPARE(Testing::namedChild<DS::DSButton>(&section, u"selectGroupButton"_qs)->text(),
                 QStringLiteral("Tout décocher"));
        // Once the pointer has left it, the button draws as a small ghost button.
        QTest::mouseMove(&section, QPoint(1, 1));
        QTRY_VERIFY(
            Testing::drawsAsButton(Testing::namedChild<DS::DSButton>(&section, u"selectGroupButton"_qs),
                                   DS::DSButtonStyle{DS::DSButtonKind::ghost, true}));

        // A click on a row clears that message; the group button offers the whole group again.
        const QRect first = Testing::namedChild<CleanupRowsList>(&section, u"cleanupRows"_qs)
                                ->visualRect(rowsOf(&section)->index(0, 0));
        // The click goes to the viewport, which is where an item view receives the mouse, and
        // visualRect gives its rectangle in the viewport's coordinates.
        QTest::mouseClick(Testing::namedChild<CleanupRowsList>(&section, u"cleanupRows"_qs)->viewport(),
                          Qt::LeftButton, {}, first.center());
        // One cleared message is enough to turn the group button back, as the group is then no
        // longer selected as a whole.
        QVERIFY(!m_model->selection().contains(group.messages.first().id));
        QCOMPARE(Testing::namedChild<DS::DSButton>(&section, u"selectGroupButton"_qs)->text(),
                 QStringLiteral("Sélectionner les %1").arg(count));
        // Space on the current row toggles it back.
        Testing::namedChild<CleanupRowsList>(&section, u"cleanupRows"_qs)
            ->setCurrentIndex(rowsOf(&section)->index(0, 0));
        // Keys go to the list itself and not to its viewport, as it is the list that takes the
        // keyboard.
        QTest::keyClick(Testing::namedChild<CleanupRowsList>(&section, u"cleanupRows"_qs), Qt::Key_Space);
        QVERIFY(m_model->selection().contains(group.messages.first().id));

        QTest::mouseClick(Testing::namedChild<DS::DSButton>(&section, u"pagingButton"_qs), Qt::LeftButton);
        // The second page brings 240 rows, or all of them if the group is smaller: 300 messages
        // give 240, 150 give 150.
        QCOMPARE(rowsOf(&section)->rowCount(), qMin(240, count));
        // The height has to grow with the new rows, or they would be cut off.
        QCOMPARE(Testing::namedChild<CleanupRowsList>(&section, u"cleanupRows"_qs)->height(),
                 rowsOf(&section)->rowCount() * CleanupRowDelegate::rowHeight());

        // Collapsing keeps the paging; unfolding again shows as many rows as before.
        QTest::mouseClick(Testing::namedChild<QAbstractButton>(&section, u"expandButton"_qs), Qt::LeftButton);
        QVERIFY(!Testing::namedChild<CleanupRowsList>(&section, u"cleanupRows"_qs)->isVisible());
        QTest::mouseClick(Testing::namedChild<QAbstractButton>(&section, u"expandButton"_qs), Qt::LeftButton);
        QCOMPARE(rowsOf(&section)->rowCount(), qMin(240, count));
    }

    // --- results page

    void results_summaryAndActionBar()
    {
        scanned(500);
        CleanupResultsView view(m_model.get());
        view.resize(900, 600);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(view.findChildren<CleanupGroupSection*>().size(), m_model->groups().size());
        QVERIFY(!Testing::namedChild<QWidget>(&view, u"cleanupEmptyResults"_qs)->isVisible());
        QCOMPARE(text(&view, "reclaimableLine"),
                 CleanupPresentation::reclaimableLine(m_model->reclaimableBytes()));
        // The line counts the whole folder of 500, not only the messages that ended up in a group.
        QCOMPARE(text(&view, "scannedLine"),
                 CleanupPresentation::scannedLine(m_model->scannedBytes(), 500,
                                                  QStringLiteral("Travail › INBOX")));
        QCOMPARE(text(&view, "protectedLine"), CleanupPresentation::protectedLine(m_model->protectedCount()));
        QCOMPARE(Testing::namedChild<DS::TokenLabel>(&view, u"selectionSummary"_qs)->text(),
                 QStringLiteral("Aucun message sélectionné"));
        QVERIFY(!Testing::namedChild<DS::DSButton>(&view, u"trashButton"_qs)->isEnabled());

        // The selection is changed through the model, with no click in the view, so the summary
        // and the button must follow its signals.
        m_model->toggle(m_model->groups().first());
        QCOMPARE(
            Testing::namedChild<DS::TokenLabel>(&view, u"selectionSummary"_qs)->text(),
            CleanupPresentation::selectionSummary(m_model->selection().size(), m_model->selectedBytes()));
        QVERIFY(Testing::namedChild<DS::DSButton>(&view, u"trashButton"_qs)->isEnabled());
        QTest::mouseClick(Testing::namedChild<DS::DSButton>(&view, u"trashButton"_qs), Qt::LeftButton);
        // The button only asks: it raises the flag that makes the full screen open its dialog. The
        // run itself starts with clean().
        QVERIFY(m_model->confirmingClean());

        QTest::mouseClick(Testing::namedChild<DS::DSButton>(&view, u"restartButton"_qs), Qt::LeftButton);
        QCOMPARE(m_model->phase().kind(), Kind::setup);
        // Checked without waiting: the sections must have left the view by the time the click
        // returns, not at some later turn of the event loop.
        QVERIFY(view.findChildren<CleanupGroupSection*>().isEmpty());
    }

    // In a narrow window (the list beside an open sidebar) the page keeps inside its view: the action
    // bar's note keeps to one line, cut with "…" before the trash button (given the room, it shows
    // whole); the groups' titles give way before their counts and buttons, which stay whole.
    void results_noteKeepsToOneLine_data()
    {
        QTest::addColumn<Appearance>("appearance");
        QTest::addRow("light") << Appearance::light;
        QTest::addRow("dark") << Appearance::dark;
    }
    void results_noteKeepsToOneLine()
    {
        QFETCH(Appearance, appearance);
        ViewRenders::setAppearance(appearance);
        scanned(500);
        // Done before the view exists, so the view has to read the unfolded state from the model
        // while it is being built.
        m_model->toggleExpanded(m_model->groups().first().kind);
        CleanupResultsView view(m_model.get());
        view.resize(488, 520);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        ViewRenders::save(&view, QStringLiteral("cleanup-results-narrow"));
        // The scrolled page may run below the fold, never past the view's right edge.
        auto* scroll = Testing::namedChild<QScrollArea>(&view, u"cleanupResultsScroll"_qs);
        QWidget* page = scroll->widget();
        QStringList faults =
            LayoutFaults::of(page, QRect(0, 0, scroll->viewport()->width(), page->height())) +
            LayoutFaults::of(Testing::namedChild<QWidget>(&view, u"cleanupActionBar"_qs));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
        // The page is exactly as wide as the viewport, so there is nothing to scroll sideways.
        QCOMPARE(page->width(), scroll->viewport()->width());
        const CleanupGroupSection* first = sectionOf(&view, m_model->groups().first().kind);
        QVERIFY(Testing::namedChild<CleanupRowsList>(first, u"cleanupRows"_qs)->isVisible());
        const auto* headerLine = Testing::namedChild<DS::TokenLabel>(first, u"groupHeaderLine"_qs);
        // shownText() is what is drawn and text() the whole of it; when they are equal, the label
        // was not cut.
        QCOMPARE(headerLine->shownText(), headerLine->text());
        const auto* title = Testing::namedChild<DS::TokenLabel>(first, u"groupTitle"_qs);
        // The title ends in "…" (U+2026), which shows that it gave up its room and not the counts.
        QVERIFY2(title->shownText().endsWith(QChar(0x2026)), qPrintable(title->shownText()));
        auto* note = Testing::namedChild<DS::TokenLabel>(&view, u"trashNote"_qs);
        const QString shown = note->shownText();
        QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
        // Ending in "…" is not enough: the shortened text must also fit inside the label, or its
        // end would still be clipped.
        QVERIFY(note->fontMetrics().horizontalAdvance(shown) <= note->contentsRect().width());
        auto* trash = Testing::namedChild<DS::DSButton>(&view, u"trashButton"_qs);
        // Both edges are brought into the view's coordinates, as the two widgets may have
        // different parents. The note's right edge may touch the button's left edge but not pass
        // it.
        QVERIFY(note->mapTo(&view, QPoint(note->width(), 0)).x() <= trash->mapTo(&view, QPoint()).x());
        // A label lower than two line heights cannot hold a second line.
        QVERIFY(note->height() < 2 * note->fontMetrics().lineSpacing());

        view.resize(1100, 600);
        // Waits, because the wider layout may reach the label only after the resize call has
        // returned.
        QTRY_COMPARE(note->shownText(), note->text());
    }

    void results_emptyScanShowsTheEmptyState()
    {
        // An empty folder is no failure: the scan still ends in the results phase, and the view
        // has to explain that there is nothing to show.
        scanned(0);
        CleanupResultsView view(m_model.get());
        view.resize(800, 500);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(Testing::namedChild<QWidget>(&view, u"cleanupEmptyResults"_qs)->isVisible());
        QVERIFY(view.findChildren<CleanupGroupSection*>().isEmpty());
        QVERIFY(!Testing::namedChild<DS::DSButton>(&view, u"trashButton"_qs)->isEnabled());
    }

    void results_runShowsProgressThenTheStopIndicator()
    {
        scanned(200);
        // Set before the run starts, so that its first batch already waits and the bar can be
        // checked at 0 done.
        m_service->holdBatches = true;
        CleanupResultsView view(m_model.get());
        view.resize(900, 600);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const CleanupGroup group = m_model->groups().first();
        m_model->toggle(group);
        const qint64 total = m_model->selection().size();
        // Batches take 20 messages and two of them pass below, so more than 40 are needed for the
        // stop to leave some messages untouched.
        QVERIFY(total > 40);
        m_model->clean(context());
        QCOMPARE(m_model->phase().kind(), Kind::cleaning);
        // The run's bar asks no more width than the idle one did: a narrow pane keeps its width.
        QVERIFY2(view.minimumSizeHint().width() <= 488,
                 qPrintable(QString::number(view.minimumSizeHint().width())));
        view.resize(488, 520);
        QCOMPARE(view.width(), 488);
        const auto* bar = Testing::namedChild<QWidget>(&view, u"cleanupActionBar"_qs);
        QTRY_VERIFY2(LayoutFaults::of(bar).isEmpty(), qPrintable(LayoutFaults::of(bar).join(u"; "_qs)));
        QVERIFY(Testing::namedChild<DS::DSButton>(&view, u"stopButton"_qs)->isVisible());
        QVERIFY(!Testing::namedChild<DS::DSButton>(&view, u"trashButton"_qs)->isVisible());
        QVERIFY(!Testing::namedChild<DS::DSButton>(&view, u"restartButton"_qs)->isEnabled());
        // The group buttons are locked during the run, so the selection cannot be changed from
        // them while it is being worked through.
        QVERIFY(!Testing::namedChild<DS::DSButton>(sectionOf(&view, m_model->groups().first().kind),
                                                   u"selectGroupButton"_qs)
                     ->isEnabled());
        QCOMPARE(Testing::namedChild<DS::TokenLabel>(&view, u"runProgress"_qs)->text(),
                 CleanupPresentation::runProgressText(0, total));
        // Waits until the batch has reached the service; only then is there something to release.
        QTRY_COMPARE_WITH_TIMEOUT(m_service->batches, 1, deadline);
        m_service->releaseBatch();
        // One batch is 20 messages, and done() counts those that are finished, not those that were
        // sent.
        QTRY_COMPARE_WITH_TIMEOUT(m_model->phase().done(), 20, deadline);
        QCOMPARE(Testing::namedChild<DS::TokenLabel>(&view, u"runProgress"_qs)->text(),
                 CleanupPresentation::runProgressText(20, total));

        QTest::mouseClick(Testing::namedChild<DS::DSButton>(&view, u"stopButton"_qs), Qt::LeftButton);
        // The phase changes within the click, though the run has not ended yet: a batch that is
        // under way is not broken off.
        QCOMPARE(m_model->phase().kind(), Kind::stopping);
        QVERIFY(!Testing::namedChild<DS::DSButton>(&view, u"stopButton"_qs)->isVisible());
        QVERIFY(Testing::namedChild<QWidget>(&view, u"stoppingIndicator"_qs)->isVisible());
        QTRY_VERIFY2(LayoutFaults::of(bar).isEmpty(), qPrintable(LayoutFaults::of(bar).join(u"; "_qs)));
        QCOMPARE(view.width(), 488);
        // The second batch still goes through after the stop was asked for. Once it is released no
        // third one follows, so 2 × 20 = 40 messages are in the trash and the phase returns to
        // set-up instead of the results.
        QTRY_COMPARE_WITH_TIMEOUT(m_service->batches, 2, deadline);
        m_service->releaseBatch();
        QTRY_COMPARE_WITH_TIMEOUT(m_model->phase().kind(), Kind::setup, deadline);
        QCOMPARE(m_service->trashed.size(), 40);
    }

    // --- scanning page

    void scanning_showsStageAndPercentAndEscapeAbandons()
    {
        // Held, so that the scan stays half-way while the page is looked at; the fake service
        // still reports its progress of 40.
        m_service->holdScan = true;
        m_model->loadAccounts(context());
        QTRY_VERIFY_WITH_TIMEOUT(m_model->mailbox().has_value(), deadline);
        m_model->scan(context());
        CleanupScanningView view(m_model.get());
        view.resize(700, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTRY_COMPARE_WITH_TIMEOUT(m_model->scanProgress(), 40, deadline);
        QCOMPARE(Testing::namedChild<DS::TokenLabel>(&view, u"scanningTitle"_qs)->text(),
                 QStringLiteral("Analyse de « INBOX »"));
        // 40 lies between 16 and 87, the range of the reading stage. The page adds the "…" itself,
        // as stageLabel() returns the text without it.
        QCOMPARE(Testing::namedChild<DS::TokenLabel>(&view, u"scanStage"_qs)->text(),
                 QStringLiteral("Lecture des messages…"));
        QCOMPARE(Testing::namedChild<DS::TokenLabel>(&view, u"scanPercent"_qs)->text(),
                 QStringLiteral("40 %"));
        view.activateWindow();
        // A widget gets the keyboard focus only in an active window, so the focus check below
        // would fail without this wait.
        QVERIFY(QTest::qWaitForWindowActive(&view));
        // Escape abandons from the page itself, whichever of its parts has the focus, not only
        // from its "Annuler" button.
        view.setFocus();
        QCOMPARE(QApplication::focusWidget(), &view);
        QTest::keyClick(&view, Qt::Key_Escape);
        // The phase is back at set-up although the service has not answered yet: giving up does
        // not wait for the scan.
        QCOMPARE(m_model->phase().kind(), Kind::setup);
        // Lets the held call end, so that it is not left waiting when the service is taken down
        // after the test.
        m_service->releaseScan();
    }

    void scanning_showsActivityAndElapsedTimeUntilTheFirstProgress_data()
    {
        QTest::addColumn<Appearance>("appearance");
        QTest::addRow("light") << Appearance::light;
        QTest::addRow("dark") << Appearance::dark;
    }
    void scanning_showsActivityAndElapsedTimeUntilTheFirstProgress()
    {
        QFETCH(Appearance, appearance);
        ViewRenders::setAppearance(appearance);
        // The time is shared and not copied: the test moves it forward through this pointer and
        // the clock sees the change. Sharing also keeps it alive inside m_clock after this slot
        // has returned.
        const auto now = std::make_shared<QDateTime>(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);
        m_clock = [now] { return *now; };
        m_service->holdScan = true;
        // Without any progress the page stays in its waiting state for as long as the test needs
        // it.
        m_service->reportsProgress = false;
        m_model->loadAccounts(context());
        QTRY_VERIFY_WITH_TIMEOUT(m_model->mailbox().has_value(), deadline);
        // Time spent before the scan does not count.
        *now = now->addSecs(40);
        m_model->scan(context());
        auto view = shownScreen();
        QVERIFY(view);
        CleanupScanningView* page = view->findChild<CleanupScanningView*>();
        QVERIFY(page && page->isVisible());
        QVERIFY(Testing::namedChild<QWidget>(page, u"scanActivity"_qs)->isVisible());
        // The clock now reads 09:00:40, and the scan counts from there; a count from the loading
        // of the accounts would show 0:40.
        QCOMPARE(Testing::namedChild<DS::TokenLabel>(page, u"scanElapsed"_qs)->text(),
                 QStringLiteral("0:00"));
        QCOMPARE(Testing::namedChild<DS::TokenLabel>(page, u"scanPercent"_qs)->text(), QStringLiteral("0 %"));
        QCOMPARE(Testing::namedChild<DS::TokenLabel>(page, u"scanStage"_qs)->text(),
                 QStringLiteral("Ouverture du dossier…"));

        // The page follows the clock by itself while it is shown.
        *now = now->addSecs(7);
        // No signal is sent when the time moves, so the page has to read the clock again by
        // itself, and the test waits for that.
        QTRY_COMPARE_WITH_TIMEOUT(Testing::namedChild<DS::TokenLabel>(page, u"scanElapsed"_qs)->text(),
                                  QStringLiteral("0:07"), deadline);
        ViewRenders::save(view.get(), QStringLiteral("cleanup-scanning-waiting"));
        *now = now->addSecs(65);
        // 7 + 65 = 72 seconds, shown as 1:12.
        QTRY_COMPARE_WITH_TIMEOUT(Testing::namedChild<DS::TokenLabel>(page, u"scanElapsed"_qs)->text(),
                                  QStringLiteral("1:12"), deadline);

        // The first progress: the page as usual, without the indicator or the time.
        m_service->scanProgress(5);
        // A small step is enough to leave the waiting state, and the stage is still the opening
        // one, which lasts up to 15.
        QTRY_COMPARE_WITH_TIMEOUT(Testing::namedChild<DS::TokenLabel>(page, u"scanPercent"_qs)->text(),
                                  QStringLiteral("5 %"), deadline);
        QVERIFY(!Testing::namedChild<QWidget>(page, u"scanActivity"_qs)->isVisible());
        QVERIFY(!Testing::namedChild<DS::TokenLabel>(page, u"scanElapsed"_qs)->isVisible());
        m_service->releaseScan();
        QTRY_COMPARE_WITH_TIMEOUT(m_model->phase().kind(), Kind::results, deadline);
    }

    // --- set-up page

    void setup_pickersFollowTheModelAndWriteOnlyWhenPicked()
    {
        CleanupSetupPage page(m_model.get(), provider());
        page.resize(700, 500);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // Before the accounts are read there is no folder to scan, so the button has to be off
        // from the start.
        QVERIFY(!Testing::namedChild<DS::DSButton>(&page, u"scanButton"_qs)->isEnabled());
        // Holds the answer back, as the loading state would otherwise be over before it could be
        // checked.
        m_service->holdAccounts = true;
        m_model->loadAccounts(context());
        QVERIFY(Testing::namedChild<QWidget>(&page, u"accountsLoading"_qs)->isVisible());
        QVERIFY(!Testing::namedChild<QComboBox>(&page, u"accountPicker"_qs)->isVisible());
        QVERIFY(!Testing::namedChild<DS::DSButton>(&page, u"scanButton"_qs)->isEnabled());
        m_service->releaseAccounts();
        QTRY_VERIFY_WITH_TIMEOUT(m_model->mailbox().has_value(), deadline);
        QVERIFY(!Testing::namedChild<QWidget>(&page, u"accountsLoading"_qs)->isVisible());
        QCOMPARE(Testing::namedChild<QComboBox>(&page, u"accountPicker"_qs)->count(), 2);
        // The account without a name is listed under a label of its own; the model keeps the empty
        // name, as the check after the pick shows.
        QCOMPARE(Testing::namedChild<QComboBox>(&page, u"accountPicker"_qs)->itemText(1),
                 QStringLiteral("Sur mon Mac"));
        QCOMPARE(Testing::namedChild<QComboBox>(&page, u"accountPicker"_qs)->currentText(),
                 QStringLiteral("Travail"));
        // The trash folder is never offered.
        QCOMPARE(Testing::namedChild<QComboBox>(&page, u"mailboxPicker"_qs)->count(), 2);
        QCOMPARE(Testing::namedChild<QComboBox>(&page, u"mailboxPicker"_qs)->currentText(),
                 QStringLiteral("INBOX"));
        QVERIFY(Testing::namedChild<DS::DSButton>(&page, u"scanButton"_qs)->isEnabled());

        // Watches for a write back to the model: moving the picker to follow the model must not
        // count as a pick by the user.
        QSignalSpy written(m_model.get(), &CleanupModel::accountNameChanged);
        m_model->setMailbox(QStringLiteral("Archives"));
        QCOMPARE(Testing::namedChild<QComboBox>(&page, u"mailboxPicker"_qs)->currentText(),
                 QStringLiteral("Archives"));
        QCOMPARE(written.size(), 0);

        // setCurrentIndex alone does not emit activated(), which Qt sends only for a choice made
        // by the user. The signal is therefore sent by hand, after the index is set, to stand for
        // a pick.
        Testing::namedChild<QComboBox>(&page, u"accountPicker"_qs)->setCurrentIndex(1);
        Q_EMIT Testing::namedChild<QComboBox>(&page, u"accountPicker"_qs)->activated(1);
        // An empty name inside the optional means that the unnamed account is chosen, which is not
        // the same as no account at all.
        QCOMPARE(m_model->accountName(), std::optional<QString>(QString()));
        // A new account brings a folder of its own, since "Archives" belongs to the account that
        // was left.
        QCOMPARE(m_model->mailbox(), std::optional<QString>(QStringLiteral("Brouillons locaux")));
        QCOMPARE(Testing::namedChild<QComboBox>(&page, u"mailboxPicker"_qs)->currentText(),
                 QStringLiteral("Brouillons locaux"));

        // Without the hold the scan could already be over when its phase is checked.
        m_service->holdScan = true;
        QTest::mouseClick(Testing::namedChild<DS::DSButton>(&page, u"scanButton"_qs), Qt::LeftButton);
        QCOMPARE(m_model->phase().kind(), Kind::scanning);
        m_service->releaseScan();
        QTRY_COMPARE_WITH_TIMEOUT(m_model->phase().kind(), Kind::results, deadline);
    }

    void toolColumn_keepsTheColumnAtTheLeadingSide_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columnWidth");
        // The column stops growing at 560, however wide the window is.
        QTest::addRow("wide") << 1000 << 560;
        // Below that it takes what the two margins of 32 leave: 500 - 64 = 436.
        QTest::addRow("narrow") << 500 << 500 - 64;
    }
    void toolColumn_keepsTheColumnAtTheLeadingSide()
    {
        QFETCH(int, width);
        QFETCH(int, columnWidth);
        auto* content = new QWidget;
        content->setMinimumHeight(40);
        DS::ToolColumn column(content);
        column.resize(width, 300);
        column.show();
        QVERIFY(QTest::qWaitForWindowExposed(&column));
        // Measured against the column's inner widget and not the window, so a scroll position
        // cannot shift the result.
        const QRect r(content->mapTo(column.widget(), QPoint(0, 0)), content->size());
        // The left edge is the same in both rows. A centred column would start at (1000 - 560) / 2
        // = 220 in the wide one.
        QCOMPARE(r.left(), 32);
        QCOMPARE(r.top(), 32);
        QCOMPARE(r.width(), columnWidth);
    }

    // --- the screen

    void screen_choosesThePageByPhaseAndReadsTheAccountsWhenShown()
    {
        m_service->holdScan = true;
        auto view = shownScreen();
        QVERIFY(view);
        QCOMPARE(view->objectName(), QStringLiteral("cleanupScreen"));
        QVERIFY(shownPage(view.get(), u"cleanupSetup"_qs));
        // Nothing in this test asks for the accounts, so a mailbox can appear only if the screen
        // began to read them when it was shown.
        QTRY_VERIFY_WITH_TIMEOUT(m_model->mailbox().has_value(), deadline);
        m_model->scan(context());
        // Checked without waiting: the page has to change within the call to scan().
        QVERIFY(shownPage(view.get(), u"cleanupScanning"_qs));
        m_service->folder = generatedMessages(300);
        m_service->releaseScan();
        QTRY_COMPARE_WITH_TIMEOUT(m_model->phase().kind(), Kind::results, deadline);
        QVERIFY(shownPage(view.get(), u"cleanupResults"_qs));
    }

    // The banner sits above the results' action bar and goes from its own close button, sliding in and
    // out also when the desktop asks for less motion.
    void screen_bannerSitsAboveTheActionBarAndCloses_data()
    {
        QTest::addColumn<bool>("reduceMotion");
        QTest::addRow("motion") << false;
        QTest::addRow("reduce motion") << true;
    }
    void screen_bannerSitsAboveTheActionBarAndCloses()
    {
        QFETCH(bool, reduceMotion);
        DS::Theme::instance().setReduceMotion(reduceMotion);
        // The theme is shared by the whole program, so the setting is put back on leaving the
        // slot, also when a failed check returns early.
        const auto restore = qScopeGuard([] { DS::Theme::instance().setReduceMotion(false); });
        auto view = shownScreen();
        QVERIFY(view);
        m_model->setNotice(CleanupModel::Notice{true, QStringLiteral("Mail ne répond pas.")});
        QVERIFY(shownNotice(view.get()));
        // bottom() is the last row inside the banner, so one is added to get its edge. In a screen
        // 640 high the banner comes to rest with its edge at 624.
        QTRY_COMPARE_WITH_TIMEOUT(shownNotice(view.get())->geometry().bottom() + 1, view->height() - 16,
                                  deadline);
        scanned(100);
        // Over the results the banner sits above their action bar.
        m_model->setNotice(CleanupModel::Notice{false, QStringLiteral("Fait.")});
        // The same edge now rests at 640 - 76 = 564, 60 higher than on the set-up page. The wait
        // covers the slide of the new banner.
        QTRY_COMPARE_WITH_TIMEOUT(shownNotice(view.get())->geometry().bottom() + 1, view->height() - 76,
                                  deadline);
        QVERIFY(Testing::showsSuccessIcon(shownNotice(view.get())));
        QTest::mouseClick(
            Testing::namedChild<QAbstractButton>(shownNotice(view.get()), u"noticeCloseButton"_qs),
            Qt::LeftButton);
        // The notice leaves the model within the click, while the banner itself is still sliding
        // out; that is why only the next check waits.
        QCOMPARE(m_model->notice(), std::nullopt);
        QTRY_VERIFY_WITH_TIMEOUT(!shownNotice(view.get()), deadline);
    }

    // The run sets its closing banner while the phase is still "cleaning", then shows the results:
    // the banner lands above the results' action bar, with or without the desktop's wish for less motion.
    void screen_bannerOfACompleteRunLandsAboveTheActionBar_data()
    {
        QTest::addColumn<bool>("reduceMotion");
        QTest::addRow("motion") << false;
        QTest::addRow("reduce motion") << true;
    }
    void screen_bannerOfACompleteRunLandsAboveTheActionBar()
    {
        QFETCH(bool, reduceMotion);
        DS::Theme::instance().setReduceMotion(reduceMotion);
        const auto restore = qScopeGuard([] { DS::Theme::instance().setReduceMotion(false); });
        auto view = shownScreen();
        QVERIFY(view);
        scanned(100);
        m_model->toggle(m_model->groups().first().messages.first());
        QList<Kind> phasesWithNotice;
        // Notes the phase at each change that leaves a notice in place; a change that clears it is
        // passed over.
        connect(m_model.get(), &CleanupModel::noticeChanged, view.get(), [&] {
            if (m_model->notice())
                phasesWithNotice << m_model->phase().kind();
        });
        m_model->clean(context());
        QTRY_COMPARE_WITH_TIMEOUT(m_model->phase().kind(), Kind::results, deadline);
        // One entry means that the notice was set once, and its value that the results page was
        // not up yet. The banner therefore has to find its place again when the page changes.
        QCOMPARE(phasesWithNotice, QList<Kind>{Kind::cleaning});
        QVERIFY(shownNotice(view.get()));
        QTRY_COMPARE_WITH_TIMEOUT(shownNotice(view.get())->geometry().bottom() + 1, view->height() - 76,
                                  deadline);
        // And it stays there once every slide is over.
        const auto sliding = [&view] {
            // The banner may leave several animations behind under the screen, so the slide counts
            // as over only when none of them is still running.
            for (QPropertyAnimation* slide : view->findChildren<QPropertyAnimation*>())
                if (slide->state() == QAbstractAnimation::Running)
                    return true;
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(!sliding(), deadline);
        // Compared once and without retry: after the last slide nothing should move any more, and
        // a wait could hide a banner that had stopped in the wrong place.
        QCOMPARE(shownNotice(view.get())->geometry().bottom() + 1, view->height() - 76);
    }

    void screen_confirmationCancelsOrStartsTheRun_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addRow("Annuler") << false;
        QTest::addRow("Mettre à la corbeille") << true;
    }
    void screen_confirmationCancelsOrStartsTheRun()
    {
        QFETCH(bool, confirm);
        auto view = shownScreen();
        QVERIFY(view);
        scanned(100);
        const CleanupGroup group = m_model->groups().first();
        // A single message, so the dialog's title must take the singular.
        m_model->toggle(group.messages.first());
        m_model->setConfirmingClean(true);
        // The dialog is looked for without waiting, so it must exist as soon as the flag is set.
        CleanupConfirmDialog* dialog = confirmation(view.get());
        QVERIFY(dialog);
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        QCOMPARE(dialog->titleLabel()->text(), QStringLiteral("Mettre 1 message à la corbeille ?"));
        QCOMPARE(dialog->messageLabel()->text(),
                 CleanupPresentation::confirmationMessage(m_model->selectedBytes()));
        QTest::mouseClick(confirm ? dialog->confirmButton() : dialog->cancelButton(), Qt::LeftButton);
        // Both answers must lower the flag; left up, it would keep the model asking.
        QVERIFY(!m_model->confirmingClean());
        if (confirm) {
            QTRY_COMPARE_WITH_TIMEOUT(m_model->phase().kind(), Kind::results, deadline);
            // Exactly the chosen message is in the trash, and nothing else of its group.
            QCOMPARE(m_service->trashed, QList<qint64>{group.messages.first().id});
        } else {
            // Cancelling leaves the phase and the selection as they were, and the service was not
            // asked for a single batch.
            QCOMPARE(m_model->phase().kind(), Kind::results);
            QCOMPARE(m_model->selection().size(), 1);
            QCOMPARE(m_service->batches, 0);
        }
        // The dialog may be deleted a little later than it is closed, so its end is waited for.
        QTRY_VERIFY_WITH_TIMEOUT(!confirmation(view.get()), deadline);
    }

    void confirmation_returnDoesNotTrash()
    {
        CleanupConfirmDialog dialog(3, 3000);
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // The focus starts on the cancel button, so a key pressed too soon does not land on the
        // one that moves messages.
        QCOMPARE(QApplication::focusWidget(), dialog.cancelButton());
        // The key is sent to the dialog and not to a button, which also covers a default button
        // that would answer to Return.
        QTest::keyClick(&dialog, Qt::Key_Return);
        QCOMPARE(accepted.size(), 0);
    }

    // --- screenshots of every phase, both appearances

    void renders_everyPhase_data()
    {
        QTest::addColumn<Appearance>("appearance");
        QTest::addRow("light") << Appearance::light;
        QTest::addRow("dark") << Appearance::dark;
    }
    void renders_everyPhase()
    {
        QFETCH(Appearance, appearance);
        ViewRenders::setAppearance(appearance);
        // Both holds are set before the screen is shown, so that each phase stands still until its
        // picture is taken.
        m_service->holdScan = true;
        m_service->holdBatches = true;
        m_service->folder = generatedMessages(2000);
        auto view = shownScreen();
        QVERIFY(view);
        QTRY_VERIFY_WITH_TIMEOUT(m_model->mailbox().has_value(), deadline);
        ViewRenders::save(view.get(), QStringLiteral("cleanup-setup"));

        m_model->scan(context());
        QTRY_COMPARE_WITH_TIMEOUT(m_model->scanProgress(), 40, deadline);
        ViewRenders::save(view.get(), QStringLiteral("cleanup-scanning"));
        m_service->releaseScan();
        QTRY_COMPARE_WITH_TIMEOUT(m_model->phase().kind(), Kind::results, deadline);
        ViewRenders::save(view.get(), QStringLiteral("cleanup-results"));

        // One group unfolded with a selection and the paging block in sight.
        const CleanupGroup group = m_model->groups().first();
        m_model->toggleExpanded(group.kind);
        // Takes messages 0, 2 and 4, so that selected and plain rows alternate in the picture.
        for (int i = 0; i < 3; ++i)
            m_model->toggle(group.messages.at(i * 2));
        ViewRenders::save(view.get(), QStringLiteral("cleanup-results-expanded"));
        auto* bar =
            Testing::namedChild<QScrollArea>(view.get(), u"cleanupResultsScroll"_qs)->verticalScrollBar();
        // The paging block stands under the group's 120 rows, far below the fold, so the page is
        // scrolled down for this picture and back up for the next ones.
        bar->setValue(bar->maximum());
        ViewRenders::save(view.get(), QStringLiteral("cleanup-results-paging"));
        bar->setValue(0);

        m_model->setConfirmingClean(true);
        QTRY_VERIFY_WITH_TIMEOUT(confirmation(view.get()) && confirmation(view.get())->isVisible(), deadline);
        ViewRenders::save(confirmation(view.get()), QStringLiteral("cleanup-confirmation"));
        // Closes the question without starting a run; the run below is started on the model
        // directly, with the larger selection.
        confirmation(view.get())->reject();

        m_model->toggle(group);
        m_model->clean(context());
        QTRY_COMPARE_WITH_TIMEOUT(m_service->batches, 1, deadline);
        m_service->releaseBatch();
        // One batch of 20 is done and more are to come, so the picture shows a bar that is partly
        // filled.
        QTRY_COMPARE_WITH_TIMEOUT(m_model->phase().done(), 20, deadline);
        ViewRenders::save(view.get(), QStringLiteral("cleanup-cleaning"));
        // The picture of the stopping state is taken while batches are still held; the release
        // that follows lets the run end and the phase go back to set-up.
        m_model->cancel();
        ViewRenders::save(view.get(), QStringLiteral("cleanup-stopping"));
        m_service->releaseBatch();
        QTRY_COMPARE_WITH_TIMEOUT(m_model->phase().kind(), Kind::setup, deadline);
        QTest::qWait(300); // the banner's entrance
        ViewRenders::save(view.get(), QStringLiteral("cleanup-stopped-banner"));
    }
};

// Widgets need a full QApplication, which this macro creates, so a display or an offscreen
// platform must be available. The moc output is included below because the class is declared in
// this .cpp file.
QTEST_MAIN(TestCleanupViews)
#include "tst_CleanupViews.moc"
