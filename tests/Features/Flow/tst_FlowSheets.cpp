/*
 * Drives the reply review sheet and the analysis consent sheet as real widgets and checks them
 * against their models. A typical test builds a model from fixture items, prepares a batch or a
 * request, opens the sheet over a shown window, then acts by key, click or model call. It reads
 * the outcome on both sides: label texts and widgets found by object name, and the state held by
 * the model. Models are declared before the window that owns the sheets, so the sheets are
 * destroyed first. Several tests also save renders in light and dark.
 */
#include "Core/Persistence/Defaults.h"
#include "Core/Persistence/InterfaceLanguage.h"
#include "Core/Persistence/PreferencesStore.h"
#include "Features/Flow/AnalysisConsentSheet.h"
#include "Features/Flow/AnalysisModel.h"
#include "Features/Flow/FlowModel.h"
#include "Features/Flow/FlowReplies.h"
#include "Features/Flow/FlowSheetPresentation.h"
#include "Features/Flow/FlowSources.h"
#include "Features/Flow/FlowWorkspaceView.h"
#include "Features/Flow/MessageListView.h"
#include "Features/Flow/ReaderPane.h"
#include "Features/Flow/ReviewSheet.h"
#include "Features/Shared/DSButton.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/Notices.h"
#include "Features/Shared/SheetHost.h"
#include "FlowFixtures.h"
#include "FlowScreenFixtures.h"
#include "support/LayoutFaults.h"
#include "support/NamedChild.h"
#include "support/ViewRenders.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QUndoStack>
#include <QtTest>

using namespace Corvelle;
using namespace Corvelle::FlowFixtures;
using namespace Corvelle::FlowScreenFixtures;
using Kind = ReplyProposal::Status::Kind;

namespace {

// The frame the host draws around its sheet, in the host's coordinates.
QRect frameRect(const DS::SheetHost* host)
{
    // geometry() is relative to the parent widget, so this holds while the frame is a direct child
    // of the host. Comparing it with rectangles mapped to the window further needs the host's
    // origin to be the window's.
    return Testing::namedChild<QWidget>(host, QStringLiteral("sheetFrame"))->geometry();
}

} // namespace

namespace {

// No button of a sheet may become the default button that Return would click.
bool hasDefaultButton(QWidget* sheet)
{
    // The search goes through the whole widget tree below the sheet, but covers QPushButton and
    // its subclasses alone, not other QAbstractButton types.
    for (QPushButton* button : sheet->findChildren<QPushButton*>()) {
        // Both flags matter: Qt turns autoDefault on for push buttons inside a QDialog, and such a
        // button becomes the default one as soon as it has the focus. A button added to a sheet
        // must therefore clear it.
        if (button->isDefault() || button->autoDefault())
            return true;
    }
    return false;
}

// The review sheet's reply editor and its "Passer" button.
QPlainTextEdit* replyEditor(const QWidget* sheet)
{
    return Testing::namedChild<QPlainTextEdit>(sheet, u"replyEditor"_qs);
}
DS::DSButton* skipButton(const QWidget* sheet)
{
    return Testing::namedChild<DS::DSButton>(sheet, u"skipProposal"_qs);
}

// What is wrong with the line between the review's proposal list and its editor, as drawn: it must
// stand right of the list over the list's whole height, one pixel of the line colour wide.
QString listLineFault(QWidget* sheet)
{
    const auto* list = Testing::namedChild<QWidget>(sheet, u"proposalList"_qs);
    // The image is in device pixels while the rectangle below is in widget coordinates, so the two
    // match at a device pixel ratio of 1.
    const QImage image = sheet->grab().toImage();
    const QRect area(list->mapTo(sheet, QPoint()), list->size());
    const QRgb line = DS::Palette::line().rgb();
    // QRect::right() is left + width - 1, the last column inside the list. For a list at x = 0
    // that is 240 wide, right() is 239 and the line is expected in column 240.
    const int x = area.right() + 1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        // The comparison is exact, so a line blended with its background by antialiasing or
        // transparency counts as missing. The first bad pixel ends the scan and its position goes
        // into the message.
        if (image.pixel(x, y) != line)
            return QStringLiteral("no line colour at %1,%2").arg(x).arg(y);
        // Neither neighbour may have the line colour: a match on the left means the line also
        // covers the list's last column, one on the right that it is two pixels wide or more.
        if (image.pixel(x - 1, y) == line || image.pixel(x + 1, y) == line)
            return QStringLiteral("line wider than 1 px at %1,%2").arg(x).arg(y);
    }
    // An empty string means no fault, so callers test isEmpty() and print the text otherwise.
    return {};
}

// A window-modal sheet over a host window, as the workspace opens it.
struct SheetHost
{
    // Sheets are created with this window as parent, so it deletes those still alive when the host
    // goes out of scope. Declare the host after the model a sheet uses: locals are destroyed in
    // reverse order, and the sheet then goes first.
    QWidget window;
    SheetHost()
    {
        // Larger than the review sheet's full 820 × 600, so tests that use this host are not about
        // a lack of room.
        window.resize(900, 700);
        window.show();
    }
    bool open(QDialog* sheet)
    {
        // Qt applies a modality change to a visible window only once it is hidden and shown again,
        // so this comes before open().
        sheet->setWindowModality(Qt::WindowModal);
        sheet->open();
        // open() returns without waiting for the dialog to close, so the test goes on while the
        // sheet is up. False means that the window was not exposed within the timeout; callers
        // wrap the call in QVERIFY.
        return QTest::qWaitForWindowExposed(sheet);
    }
};

// A consent request for the messages `ids`, to be sent to `provider`.
AnalysisModel::Request consentRequest(const QStringList& ids, AIProviderKind provider)
{
    AnalysisModel::Request request;
    // A fresh id tells this request from an earlier one. The limit note stays unset here, and a
    // test that needs the note fills it in afterwards.
    request.id = QUuid::createUuid();
    request.ids = ids;
    request.config.provider = provider;
    return request;
}

// The consent sheet the request of `analysis` opens over the host, once shown; null when none shows.
AnalysisConsentSheet* openConsent(AnalysisModel& analysis, SheetHost& host)
{
    // The request must already be set on the model, since the sheet is looked up right after this
    // call. The attachment lasts beyond this first sheet: later changes of the request open and
    // close sheets over the same window.
    AnalysisConsentSheet::attach(
        &analysis, [] { return FlowContext{}; }, &host.window);
    auto* sheet = host.window.findChild<AnalysisConsentSheet*>();
    return sheet && QTest::qWaitForWindowExposed(sheet) ? sheet : nullptr;
}

} // namespace

// QtTest calls the private slots one after the other. The class has no data members and each test
// builds its own models, but the appearance and the interface language are set through static
// calls and can carry over from one test to the next.
class FlowSheetsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Runs once before the first test, so that text is measured with the registered fonts from
        // the first layout on. Widths, wrapping and the size checks below depend on them.
        DS::Font::registerFonts();
        // Many checks read geometry, visibility or pixels straight after an action, which leaves
        // no time for a transition to play.
        DS::Theme::instance().setReduceMotion(true);
    }

    // --- review sheet

    void review_demoBatch_keysAndCounts()
    {
        FlowModel flow(reviewItems());
        // The ids must exist in reviewItems(), because the result of find() is dereferenced
        // directly. With no handler for real proposals set, this batch is a simulated one and its
        // texts are there at once.
        flow.replies()->prepare({*find(flow, "a"), *find(flow, "b")}, ReplyIntent::acknowledge);
        SheetHost host;
        auto* sheet = new ReviewSheet(&flow, &host.window);
        QVERIFY(host.open(sheet));
        QVERIFY(!hasDefaultButton(sheet));
        // isVisibleTo() asks whether the badge would show if the sheet did, so the answer does not
        // depend on the state of the windows above it.
        QVERIFY(Testing::namedChild<QWidget>(sheet, u"simulatedBadge"_qs)->isVisibleTo(sheet));
        QCOMPARE(labelText(sheet, "countReady"), QStringLiteral("0 prêt(s)"));
        QCOMPARE(labelText(sheet, "countRemaining"), QStringLiteral("2 à revoir"));
        QCOMPARE(labelText(sheet, "countFailed"), QString()); // hidden at zero
        QCOMPARE(labelText(sheet, "countExcluded"), QString());
        QCOMPARE(labelText(sheet, "batchState"), QStringLiteral("Lot non terminé"));
        QCOMPARE(Testing::namedChildren<QAbstractButton>(sheet, u"proposalRow"_qs).size(), 2);

        // Return in the editor types a line; in the sheet it clicks nothing. Typing leaves the rows as
        // they are.
        const QPointer<QWidget> rows = Testing::namedChild<QWidget>(sheet, u"proposalRows"_qs);
        // Kept to compare the pointers after later changes. If the list were rebuilt instead of
        // updated in place, the new buttons would have other addresses and the comparison would
        // fail.
        const QList<QAbstractButton*> rowButtons =
            Testing::namedChildren<QAbstractButton>(rows, u"proposalRow"_qs);
        replyEditor(sheet)->setFocus();
        // The cursor goes to the end so that the typed line break lands after the last character,
        // which is what makes the expected text `before` plus one newline.
        replyEditor(sheet)->moveCursor(QTextCursor::End);
        const QString before = flow.replies()->currentProposal()->text;
        QTest::keyClick(replyEditor(sheet), Qt::Key_Return);
        // The proposal in the model follows each edit without a separate save step, so it can be
        // read right after the key press.
        QCOMPARE(flow.replies()->currentProposal()->text, before + QLatin1Char('\n'));
        QCOMPARE(Testing::namedChildren<QWidget>(sheet, u"proposalRows"_qs), QList<QWidget*>{rows.data()});
        QCOMPARE(flow.replies()->reviewSummary().validated, 0);
        // Sent to the sheet itself, where QDialog would click a default button on Return. An
        // unchanged count shows that no such click validated the proposal.
        QTest::keyClick(sheet, Qt::Key_Return);
        QCOMPARE(flow.replies()->reviewSummary().validated, 0);

        // Ctrl+Return validates only while "Valider" is enabled.
        flow.replies()->updateCurrentText(QStringLiteral("Bonjour [Prénom],"));
        // One bracketed placeholder left in the reply is enough to block validation. The text is
        // changed through the model here, so this also covers the path from the model back to the
        // sheet.
        QVERIFY(!Testing::namedChild<DS::DSButton>(sheet, u"validateProposal"_qs)->isEnabled());
        QCOMPARE(labelText(sheet, "placeholderWarning"), QStringLiteral("À compléter : [Prénom]"));
        // The shortcut must obey the same condition as the button, or the keyboard could validate
        // what the mouse cannot.
        QTest::keyClick(replyEditor(sheet), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(flow.replies()->reviewSummary().validated, 0);
        flow.replies()->updateCurrentText(QStringLiteral("Bonjour Anne,"));
        QVERIFY(Testing::namedChild<DS::DSButton>(sheet, u"validateProposal"_qs)->isEnabled());
        QTest::keyClick(replyEditor(sheet), Qt::Key_Return, Qt::ControlModifier);
        // A simulated proposal is validated although no draft creator was set. In the real batch
        // of the next test the same shortcut ends in a failure.
        QCOMPARE(flow.replies()->reviewSummary().validated, 1);
        QCOMPARE(labelText(sheet, "countReady"), QStringLiteral("1 prêt(s)"));
        // A state changed: the same rows show it (the validated one, and the current one moved on).
        QCOMPARE(Testing::namedChildren<QAbstractButton>(rows, u"proposalRow"_qs), rowButtons);
        QVERIFY(rowButtons.at(0)->accessibleName().endsWith(FlowPresentation::statusLabel(Kind::validated)));
        // Validating proposal 0 moved the review on to the next one, index 1, without a click.
        QCOMPARE(flow.replies()->reviewIndex(), 1);
        // The validated one, shown again: disabled editor and buttons.
        flow.replies()->goTo(0);
        // A validated proposal can be looked at again but is final: its text can no longer be
        // edited, skipped or validated.
        QVERIFY(!replyEditor(sheet)->isEnabled());
        QVERIFY(!skipButton(sheet)->isEnabled());
        QVERIFY(!Testing::namedChild<DS::DSButton>(sheet, u"validateProposal"_qs)->isEnabled());
        // A click on a row makes its proposal the current one.
        QTest::mouseClick(rowButtons.at(1), Qt::LeftButton);
        QCOMPARE(flow.replies()->reviewIndex(), 1);
        // Of the two proposals one is validated and the other is now skipped. Nothing is left to
        // review, so the batch counts as finished.
        QTest::mouseClick(skipButton(sheet), Qt::LeftButton);
        QCOMPARE(labelText(sheet, "batchState"), QStringLiteral("Lot terminé"));

        // Escape closes.
        QSignalSpy finished(sheet, &QDialog::finished);
        // The spy checks that the dialog finishes exactly once, so closing does not run its end
        // twice.
        QTest::keyClick(sheet, Qt::Key_Escape);
        QCOMPARE(finished.count(), 1);
    }

    // A text that comes from the model replaces the progress row; a failed validation keeps the
    // edited text, shown read-only and selectable under the reason.
    void review_realBatch_generatingThenFailedKeepsItsText()
    {
        FlowModel flow(reviewItems());
        quint64 batch = 0;
        // Must be set before prepare(). The handler drafts nothing and merely keeps the serial, so
        // the proposals stay in their generating state until the test fills or fails them under
        // that serial.
        flow.replies()->setOnRealProposals(
            nullptr, [&](const QStringList&, ReplyIntent, quint64 serial) { batch = serial; });
        // Three items go in: r1 and r2 become proposals 0 and 1, while x is set aside and accounts
        // for the single exclusion checked below.
        flow.replies()->prepare({*find(flow, "r1"), *find(flow, "r2"), *find(flow, "x")},
                                ReplyIntent::acknowledge);
        SheetHost host;
        auto* sheet = new ReviewSheet(&flow, &host.window);
        QVERIFY(host.open(sheet));
        QVERIFY(!Testing::namedChild<QWidget>(sheet, u"simulatedBadge"_qs)->isVisibleTo(sheet));
        QCOMPARE(labelText(sheet, "countExcluded"), QStringLiteral("1 écarté(s)"));
        QCOMPARE(Testing::namedChildren<QWidget>(sheet, u"exclusion"_qs).size(), 1);
        // While the text is being generated there is nothing to edit or validate, so both widgets
        // are hidden rather than disabled.
        QVERIFY(!replyEditor(sheet)->isVisible());
        QVERIFY(!Testing::namedChild<DS::DSButton>(sheet, u"validateProposal"_qs)->isVisible());

        // The serial names the batch and the id names the proposal within it. The open sheet must
        // react on its own, as nothing reopens or refreshes it.
        flow.replies()->fillProposal(batch, QStringLiteral("r1"), QStringLiteral("Bonjour, c'est noté."));
        QVERIFY(replyEditor(sheet)->isVisible());
        QCOMPARE(replyEditor(sheet)->toPlainText(), QStringLiteral("Bonjour, c'est noté."));
        QCOMPARE(labelText(sheet, "uncertainty"),
                 QStringLiteral("Doute de l'analyse : le client parle peut-être d'un autre chantier"));
        QVERIFY(labelText(sheet, "reviewNote")
                    .startsWith(QStringLiteral("Valider ouvre ce brouillon dans Mail.")));
        ViewRenders::setAppearance(DS::Appearance::light);
        ViewRenders::save(sheet, QStringLiteral("review-sheet"));
        ViewRenders::setAppearance(DS::Appearance::dark);
        ViewRenders::save(sheet, QStringLiteral("review-sheet"));

        // No draft creator: the validation fails; the text stays readable and selectable.
        replyEditor(sheet)->setPlainText(QStringLiteral("Bonjour, c'est noté. À lundi."));
        // Validation takes the text as just edited in the sheet, with its added last words, and
        // not the text the model delivered.
        QTest::keyClick(replyEditor(sheet), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(flow.replies()->proposals().at(0).status.kind(), Kind::failed);
        QVERIFY(Testing::namedChild<QPlainTextEdit>(sheet, u"failedText"_qs)->isVisible());
        QVERIFY(Testing::namedChild<QPlainTextEdit>(sheet, u"failedText"_qs)->isReadOnly());
        // Read-only alone does not ensure that text can be selected, hence the separate check of
        // the interaction flag.
        QVERIFY(Testing::namedChild<QPlainTextEdit>(sheet, u"failedText"_qs)->textInteractionFlags() &
                Qt::TextSelectableByMouse);
        // The edited version has to survive the failure, or the user's own changes would be lost
        // with the draft.
        QCOMPARE(Testing::namedChild<QPlainTextEdit>(sheet, u"failedText"_qs)->toPlainText(),
                 QStringLiteral("Bonjour, c'est noté. À lundi."));
        QVERIFY(
            labelText(sheet, "failureReason").contains(QStringLiteral("création de brouillon indisponible")));
        QVERIFY(!Testing::namedChild<DS::DSButton>(sheet, u"validateProposal"_qs)->isVisible());
        QCOMPARE(labelText(sheet, "countFailed"), QStringLiteral("1 échec(s)"));
        // r1 has failed and r2 is still waiting for its text, so the batch is not finished.
        QCOMPARE(labelText(sheet, "batchState"), QStringLiteral("Lot non terminé"));
        ViewRenders::setAppearance(DS::Appearance::light);
        ViewRenders::save(sheet, QStringLiteral("review-sheet-failed"));
        ViewRenders::setAppearance(DS::Appearance::dark);
        ViewRenders::save(sheet, QStringLiteral("review-sheet-failed"));

        // A drafting failure has no text: the reason alone.
        flow.replies()->failProposal(batch, QStringLiteral("r2"), QStringLiteral("Le modèle ne répond pas."));
        // Index 1 is r2, which failed before it ever had a text. There is nothing to show under
        // the reason, so the text box stays hidden.
        flow.replies()->goTo(1);
        QCOMPARE(labelText(sheet, "failureReason"), QStringLiteral("Le modèle ne répond pas."));
        QVERIFY(!Testing::namedChild<QPlainTextEdit>(sheet, u"failedText"_qs)->isVisibleTo(sheet));
    }

    void review_staleProposal_blocksValidateButNotSkip()
    {
        FlowModel flow(reviewItems());
        flow.replies()->prepare({*find(flow, "a")}, ReplyIntent::acknowledge);
        SheetHost host;
        auto* sheet = new ReviewSheet(&flow, &host.window);
        QVERIFY(host.open(sheet));
        // The state before the new message: the button is enabled here, so it is the message that
        // disables it below.
        QVERIFY(Testing::namedChild<DS::DSButton>(sheet, u"validateProposal"_qs)->isEnabled());
        flow.sources()->simulateNewMessage(QStringLiteral("a"));
        QVERIFY(!labelText(sheet, "staleWarning").isEmpty());
        QVERIFY(!Testing::namedChild<DS::DSButton>(sheet, u"validateProposal"_qs)->isEnabled());
        // Skipping sends no outdated answer, so it stays possible and the batch can still be
        // brought to an end.
        QVERIFY(skipButton(sheet)->isEnabled());
        QTest::keyClick(replyEditor(sheet), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(flow.replies()->reviewSummary().validated, 0);
    }

    // A long original opened under "Message original" scrolls to its last line: nothing of it is cut,
    // and the reply editor keeps its room.
    void review_longOriginal_scrollsToItsEnd()
    {
        QList<WorkItem> items = reviewItems();
        QStringList lines;
        for (int i = 1; i <= 40; ++i)
            lines << QStringLiteral("Ligne %1 du message d'origine.").arg(i);
        // The first fixture item has to be the one with id "a", which is prepared below. Its body
        // is set before the model is built from the list.
        items[0].body = lines.join(QLatin1Char('\n'));
        FlowModel flow(items);
        flow.replies()->prepare({*find(flow, "a")}, ReplyIntent::acknowledge);
        SheetHost host;
        auto* sheet = new ReviewSheet(&flow, &host.window);
        QVERIFY(host.open(sheet));
        auto* disclosure = Testing::namedChild<QAbstractButton>(sheet, u"originalDisclosure"_qs);
        QTest::mouseClick(disclosure, Qt::LeftButton);
        auto* original = Testing::namedChild<QLabel>(sheet, u"originalBody"_qs);
        auto* scroll = Testing::namedChild<QScrollArea>(sheet, u"originalScroll"_qs);
        QVERIFY(original && scroll);
        // The click changes the layout through posted events, so visibility and height are polled
        // instead of read once.
        QTRY_VERIFY(original->isVisible());
        // The text keeps its whole height; the scroll area shows part of it and reaches the rest.
        QTRY_VERIFY(original->height() >= original->heightForWidth(original->width()));
        // Confirms that there is something to scroll. If the whole text fitted into the viewport,
        // the check of its end below would prove nothing.
        QVERIFY(scroll->viewport()->height() < original->height());
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        // Maps the bottom of the label into the viewport. With a label 640 high in a viewport of
        // 160, the maximum is 480 and the bottom lands at 640 - 480 = 160, just inside. A larger
        // value means that the last lines are out of reach.
        const int bottom = original->mapTo(scroll->viewport(), QPoint(0, original->height())).y();
        QVERIFY2(bottom <= scroll->viewport()->height(), qPrintable(QString::number(bottom)));
        QVERIFY(replyEditor(sheet)->isVisible());
        // The opened original must not squeeze the editor: the widget around it keeps at least 160
        // pixels of height.
        QVERIFY(replyEditor(sheet)->parentWidget()->height() >= 160);
        for (DS::Appearance appearance : {DS::Appearance::light, DS::Appearance::dark}) {
            ViewRenders::setAppearance(appearance);
            ViewRenders::save(sheet, QStringLiteral("review-sheet-original"));
        }
    }

    // In a window at its minimum size the sheet takes the room the window leaves, as the settings do:
    // nothing scrolls, in either direction, and the header's and the footer's buttons are in view. With
    // every warning and the original open, the blocks above the footer scroll and the footer stays.
    // With a larger window the sheet grows back to 820 × 600.
    void review_inTheSmallestWindow_keepsItsButtonsInView_data()
    {
        // QtTest calls this slot first, then runs the test of the same name without `_data` once
        // per row. The column name must match the variable named in QFETCH.
        QTest::addColumn<DS::Appearance>("appearance");
        QTest::addRow("light") << DS::Appearance::light;
        QTest::addRow("dark") << DS::Appearance::dark;
    }
    void review_inTheSmallestWindow_keepsItsButtonsInView()
    {
        QFETCH(DS::Appearance, appearance);
        ViewRenders::setAppearance(appearance);
        QList<WorkItem> items = reviewItems();
        // Gives the first proposal a doubt to show, so that all three kinds of warning can be
        // present at once later in the test. It is in view from the start.
        items[0].uncertainty = QStringLiteral("le client parle peut-être d'un autre chantier");
        FlowModel flow(items);
        flow.replies()->prepare({*find(flow, "a"), *find(flow, "b")}, ReplyIntent::acknowledge);
        QWidget window;
        window.setAutoFillBackground(true);
        window.resize(720, 520);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* sheet = new ReviewSheet(&flow, &window);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        // Shows the sheet inside the window through the application's own host, not as a separate
        // dialog window, so its size depends on the window's.
        DS::SheetHost* host = DS::SheetHost::present(sheet, &window);
        QVERIFY(host);
        const auto settle = [] {
            // One layout pass can post further layout requests, for instance from a scroll area
            // whose content has just changed its size. Several passes let nested layouts come to
            // rest before geometry is read.
            for (int pass = 0; pass < 8; ++pass) {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                QCoreApplication::processEvents();
            }
        };
        // Gives a widget's rectangle in window coordinates, whatever its depth in the sheet, to be
        // compared with the frame's.
        const auto placed = [&window](const QWidget* w) {
            return QRect(w->mapTo(&window, QPoint()), w->size());
        };
        const int margin = DS::SheetHost::windowMargin;
        // The sheet gets the window less one margin on each side. Were the margin 20, a window of
        // 720 × 520 would leave 680 × 480.
        QTRY_COMPARE(sheet->size(), QSize(720 - 2 * margin, 520 - 2 * margin));
        settle();
        QCOMPARE(frameRect(host).size(), sheet->size());
        auto* frame = Testing::namedChild<QScrollArea>(host, u"sheetFrame"_qs);
        // A scroll bar whose maximum is 0 has no range, which means that the frame shows the whole
        // sheet.
        QCOMPARE(frame->horizontalScrollBar()->maximum(), 0);
        QCOMPARE(frame->verticalScrollBar()->maximum(), 0);
        auto* blocks = Testing::namedChild<QScrollArea>(sheet, u"reviewEditorScroll"_qs);
        // The controls that must stay reachable in both states of this test. The list is checked
        // here and again once the warnings have filled the sheet.
        const QList<QWidget*> shown{Testing::namedChild<DS::DSButton>(sheet, u"closeReview"_qs),
                                    skipButton(sheet),
                                    Testing::namedChild<DS::DSButton>(sheet, u"validateProposal"_qs),
                                    Testing::namedChild<QWidget>(sheet, u"batchState"_qs),
                                    Testing::namedChild<QWidget>(sheet, u"reviewNote"_qs)};
        for (const QWidget* w : shown)
            QVERIFY2(frameRect(host).contains(placed(w)), qPrintable(LayoutFaults::nameOf(w)));
        // The first proposal, as it opens: every block in view, nothing to scroll.
        QCOMPARE(blocks->verticalScrollBar()->maximum(), 0);
        QVERIFY(replyEditor(sheet)->parentWidget()->height() >= 160);
        QStringList faults = LayoutFaults::of(sheet);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
        const QString lineFault = listLineFault(sheet);
        QVERIFY2(lineFault.isEmpty(), qPrintable(lineFault));
        ViewRenders::save(&window, QStringLiteral("review-sheet-720x520"));

        // Every warning, and the original open.
        flow.replies()->updateCurrentText(QStringLiteral("Bonjour [Prénom],\n\nÀ [Date].\n\nCordialement,"));
        // Makes the current proposal stale. Together with the doubt set on the item and the
        // placeholders just written, all three warnings now show.
        flow.sources()->simulateNewMessage(QStringLiteral("a"));
        QTest::mouseClick(Testing::namedChild<QAbstractButton>(sheet, u"originalDisclosure"_qs),
                          Qt::LeftButton);
        settle();
        for (const char* warning : {"uncertainty", "staleWarning", "placeholderWarning"})
            QVERIFY2(!labelText(sheet, warning).isEmpty(), warning);
        // The extra content must not make the sheet grow or the frame scroll. The blocks above the
        // footer have to absorb it.
        QCOMPARE(sheet->size(), QSize(720 - 2 * margin, 520 - 2 * margin));
        QCOMPARE(frame->verticalScrollBar()->maximum(), 0);
        for (const QWidget* w : shown)
            QVERIFY2(frameRect(host).contains(placed(w)), qPrintable(LayoutFaults::nameOf(w)));
        // The blocks may now reach beyond their viewport, so their content is checked within its
        // own widget and the footer apart from it.
        faults = LayoutFaults::of(blocks->widget()) +
                 LayoutFaults::of(Testing::namedChild<QWidget>(sheet, u"reviewFooter"_qs));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
        // At the end of the scroll range the placeholder warning has to lie wholly within the
        // viewport, so it can be read even in the smallest window.
        blocks->verticalScrollBar()->setValue(blocks->verticalScrollBar()->maximum());
        const QRect placeholders = placed(Testing::namedChild<QWidget>(sheet, u"placeholderWarning"_qs));
        QVERIFY(placed(blocks->viewport()).contains(placeholders));
        ViewRenders::save(&window, QStringLiteral("review-sheet-720x520-warnings"));

        // This window has more room than the sheet wants, so the sheet stops at its full size
        // instead of filling the window.
        window.resize(1200, 760);
        QTRY_COMPARE(sheet->size(), QSize(820, 600));
        QTRY_COMPARE(frameRect(host).size(), QSize(820, 600));
        QVERIFY2(listLineFault(sheet).isEmpty(), qPrintable(listLineFault(sheet)));
        sheet->reject();
    }

    void review_onlyExclusions_showsTheEmptyStateWithItsNote()
    {
        FlowModel flow(reviewItems());
        flow.replies()->setBatchIntent(ReplyIntent::followUp);
        // The batch holds just the item that gets set aside, so it has an exclusion but no
        // proposal. That case has its own empty state, with a note.
        flow.replies()->prepare({*find(flow, "x")}, ReplyIntent::followUp);
        SheetHost host;
        auto* sheet = new ReviewSheet(&flow, &host.window);
        QVERIFY(host.open(sheet));
        QVERIFY(Testing::namedChild<QWidget>(sheet, u"reviewEmptyWithNote"_qs)->isVisible());
        QVERIFY(labelText(sheet, "reviewTitle").endsWith(ReplyIntents::label(ReplyIntent::followUp)));
        for (DS::Appearance appearance : {DS::Appearance::light, DS::Appearance::dark}) {
            ViewRenders::setAppearance(appearance);
            ViewRenders::save(sheet, QStringLiteral("review-sheet-excluded"));
        }
    }

    // The list follows the batch row by row: cleared, then replaced by another batch, it shows what a
    // sheet opened on that batch shows, pixel for pixel.
    void review_listFollowsTheBatch()
    {
        FlowModel flow(reviewItems());
        flow.replies()->prepare({*find(flow, "a"), *find(flow, "b"), *find(flow, "x")},
                                ReplyIntent::acknowledge);
        SheetHost host;
        auto* sheet = new ReviewSheet(&flow, &host.window);
        QVERIFY(host.open(sheet));
        // Looked up once and used to the end of the test, so the container of the rows has to
        // outlive both the clearing and the next batch.
        auto* rows = Testing::namedChild<QWidget>(sheet, u"proposalRows"_qs);
        const auto count = [rows](const char* name) {
            return Testing::namedChildren<QWidget>(rows, QString::fromLatin1(name)).size();
        };
        QCOMPARE(count("proposalRow"), 2);
        QCOMPARE(count("exclusion"), 1);

        flow.replies()->clearBatch();
        QCOMPARE(count("proposalRow"), 0);
        QCOMPARE(count("exclusion"), 0);
        // The section headers have to go along with the rows, or a cleared list would keep
        // headings with nothing under them.
        QVERIFY(rows->findChildren<DS::DSSectionHeader*>().isEmpty());

        flow.replies()->setReviewing(false);
        flow.replies()->prepare({*find(flow, "b"), *find(flow, "x")}, ReplyIntent::acknowledge);
        QCOMPARE(count("proposalRow"), 1);
        QCOMPARE(count("exclusion"), 1);
        const QImage followed = ViewRenders::save(sheet, QStringLiteral("review-sheet-followed"));

        // A second sheet built from scratch on the same model is the reference. Equal images show
        // that updating row by row left nothing behind from the first batch, neither a row nor a
        // gap nor an old order.
        auto* fresh = new ReviewSheet(&flow, &host.window);
        QVERIFY(host.open(fresh));
        QCOMPARE(ViewRenders::save(fresh, QStringLiteral("review-sheet-followed")), followed);
    }

    // The workspace opens the sheet while the model reviews; closing it in any way ends the review,
    // and a review ended by the model closes it.
    void review_workspaceOpensAndClosesTheSheet()
    {
        FlowModel flow(reviewItems());
        // Preferences are kept in memory, so the test neither reads nor changes the settings
        // stored for the user.
        InMemoryDefaults defaults;
        PreferencesStore preferences(defaults);
        QUndoStack undo;
        FlowWorkspaceView::Parts parts;
        parts.makeReviewSheet = [&flow](QWidget* parent) { return new ReviewSheet(&flow, parent); };
        FlowActions actions; // as the workspace hands them to its reader
        // The workspace calls this to make its reader. Copying the actions it passes lets the test
        // trigger a reply just as the reader would, and they are usable once the workspace has
        // built that reader.
        parts.makeReader = [&flow, &actions](const FlowActions& given, QWidget* parent) {
            actions = given;
            return new ReaderPane(&flow, given, parent);
        };
        FlowWorkspaceView workspace(&flow, &preferences, &undo, parts);
        workspace.resize(1000, 600);
        workspace.show();
        QVERIFY(QTest::qWaitForWindowExposed(&workspace));
        actions.requestReply(ReplyIntent::acknowledge, QStringLiteral("a"));
        QVERIFY(flow.replies()->isReviewing());
        // A QPointer turns null when its object is destroyed, which is how the test sees that the
        // sheet is really gone and not merely hidden.
        QPointer<QDialog> sheet = workspace.findChild<ReviewSheet*>();
        QVERIFY(sheet);
        QTest::keyClick(sheet, Qt::Key_Escape);
        QVERIFY(!flow.replies()->isReviewing());
        // The review flag changes at once, but the dialog is deleted later from the event loop,
        // hence the polling.
        QTRY_VERIFY(!sheet);
        QCOMPARE(flow.replies()->proposals().size(), 1); // the batch stays

        actions.requestReply(ReplyIntent::acknowledge, QStringLiteral("b"));
        sheet = workspace.findChild<ReviewSheet*>();
        QVERIFY(sheet);
        // The opposite direction: the model ends the review and the workspace has to remove the
        // sheet, with no key or click involved.
        flow.replies()->setReviewing(false);
        QTRY_VERIFY(!sheet);
    }

    // --- consent sheet

    void consent_escapeDropsTheRequest_returnStartsNothing()
    {
        AnalysisModel analysis;
        AnalysisModel::Request request =
            consentRequest({QStringLiteral("a"), QStringLiteral("b")}, AIProviderKind::openAI);
        request.limitNote = QStringLiteral("Limite du jour : 2 messages analysés maintenant sur 5.");
        // Set before the sheet is attached, because openConsent() expects a request to be waiting.
        analysis.setRequest(request);
        SheetHost host;
        auto* sheet = openConsent(analysis, host);
        QVERIFY(sheet);
        QVERIFY(!hasDefaultButton(sheet));
        QCOMPARE(labelText(sheet, "consentTitle"), QStringLiteral("Analyser 2 messages avec l'IA"));
        QCOMPARE(labelText(sheet, "consentMessages"), QStringLiteral("2 messages non analysés"));
        QCOMPARE(labelText(sheet, "consentProvider"), QStringLiteral("OpenAI"));
        QCOMPARE(labelText(sheet, "consentData"), AnalysisModel::dataSentLabel());
        QVERIFY(Testing::namedChild<QWidget>(sheet, u"noteLimit"_qs));
        QCOMPARE(Testing::namedChild<DS::DSButton>(sheet, u"consentStart"_qs)->text(),
                 QStringLiteral("Analyser 2 messages"));
        for (DS::Appearance appearance : {DS::Appearance::light, DS::Appearance::dark}) {
            ViewRenders::setAppearance(appearance);
            ViewRenders::save(sheet, QStringLiteral("consent-sheet"));
        }

        // Consent has to be given on purpose: after Return the sheet is still open, the request
        // still pending and the phase idle, so no analysis has started.
        QTest::keyClick(sheet, Qt::Key_Return);
        QVERIFY(sheet->isVisible());
        QVERIFY(analysis.request());
        QCOMPARE(analysis.phase().kind(), AnalysisModel::Phase::Kind::idle);
        QTest::keyClick(sheet, Qt::Key_Escape);
        // Escape drops the request from the model as well as closing the sheet. The phase below
        // stays idle, so refusing starts nothing.
        QVERIFY(!analysis.request());
        QCOMPARE(analysis.phase().kind(), AnalysisModel::Phase::Kind::idle);

        // A new request opens a new sheet; one without a limit note has two notes.
        request.id = QUuid::createUuid();
        request.ids = {QStringLiteral("a")};
        request.limitNote.reset();
        analysis.setRequest(request);
        // The sheet closed by Escape may still be waiting for its deletion. Once exactly one is
        // left, findChild() below cannot return the old one.
        QTRY_VERIFY(host.window.findChildren<AnalysisConsentSheet*>().size() == 1);
        sheet = host.window.findChild<AnalysisConsentSheet*>();
        QCOMPARE(labelText(sheet, "consentTitle"), QStringLiteral("Analyser 1 message avec l'IA"));
        QVERIFY(Testing::absent(sheet, u"noteLimit"_qs));
        // The request cleared elsewhere closes it.
        QPointer<AnalysisConsentSheet> watched(sheet);
        // The sheet has to follow the model: with no request left there is nothing to consent to,
        // and it closes without any input.
        analysis.setRequest(std::nullopt);
        QTRY_VERIFY(!watched);
    }

    // In English every row reads in English, the count of messages too. Rendered in both appearances.
    void consent_inEnglish_readsInEnglish()
    {
        InterfaceLanguage::apply({QStringLiteral("en")});
        // A failing QVERIFY or QCOMPARE returns from the function at once. The guard brings French
        // back on that path too, so that later texts are not read in English.
        const auto french = qScopeGuard([] { InterfaceLanguage::apply({QStringLiteral("fr")}); });
        AnalysisModel analysis;
        analysis.setRequest(consentRequest({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
                                           AIProviderKind::anthropic));
        SheetHost host;
        auto* sheet = openConsent(analysis, host);
        QVERIFY(sheet);
        QCOMPARE(labelText(sheet, "consentTitle"), QStringLiteral("Analyse 3 messages with AI"));
        QCOMPARE(labelText(sheet, "consentMessages"), QStringLiteral("3 unanalysed messages"));
        QCOMPARE(Testing::namedChild<DS::DSButton>(sheet, u"consentStart"_qs)->text(),
                 QStringLiteral("Analyse 3 messages"));
        for (DS::Appearance appearance : {DS::Appearance::light, DS::Appearance::dark}) {
            ViewRenders::setAppearance(appearance);
            ViewRenders::save(sheet, QStringLiteral("consent-sheet-en"));
        }
        ViewRenders::setAppearance(DS::Appearance::light);
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc output is included after
// the class because a Q_OBJECT class defined in a .cpp file needs its generated code in the same
// translation unit.
QTEST_MAIN(FlowSheetsTest)
#include "tst_FlowSheets.moc"
