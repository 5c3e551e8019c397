/*
 * Drives a real ReaderPane over a FlowModel and checks what a user would see or trigger. A test
 * builds its messages, shows the pane, moves the model's focus and processes events, then reads
 * child widgets by object name or compares rendered pixels. Clicks on the state and reply buttons
 * go to a Recorder, which keeps the requested moves and replies, while corrections and dossier
 * choices are read back from the model. Focus and window exposure must be settled before widgets
 * are queried, because the action bar and analysis panel do not exist until a message has been
 * shown.
 */
#include "Features/Flow/AnalysisPanel.h"
#include "Features/Flow/DemoMailbox.h"
#include "Features/Flow/FlowFilters.h"
#include "Features/Flow/FlowModel.h"
#include "Features/Flow/FlowMoves.h"
#include "Features/Flow/FlowReplies.h"
#include "Features/Flow/MessageListView.h"
#include "Features/Flow/ReaderPane.h"
#include "Features/Shared/ActionText.h"
#include "Features/Shared/DSButton.h"
#include "Features/Shared/DottedUnderline.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/Icons.h"
#include "Features/Shared/MenuButtons.h"
#include "Features/Shared/TokenLabel.h"
#include "FlowFixtures.h"
#include "FlowViewFixtures.h"
#include "support/LayoutFaults.h"
#include "support/NamedChild.h"
#include "support/ShownLook.h"
#include "support/ViewRenders.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QtTest>

using namespace Corvelle;
using namespace Corvelle::FlowFixtures;
using namespace Corvelle::FlowViewFixtures;
using FlowPresentation::ReaderLayout;

// QTest data columns carry their values through the meta-type system, so the enum is declared to
// it for the layout column below. The macro has to stand outside every namespace, hence the full
// name and the place before the anonymous one.
Q_DECLARE_METATYPE(Corvelle::FlowPresentation::ReaderLayout)

namespace {

// One shown pane with the model and recorder it works on. Tests check ok first, then call focus()
// before using the action helpers, since actionLayout() and moreMenu() look inside an action bar
// that is not there while the reader is empty.
struct Fixture
{
    // The width is a parameter because the action bar picks its layout from it; the height stays
    // at 700 unless a test resizes the pane. No message is focused here, so a new fixture starts
    // in the empty state.
    explicit Fixture(QList<WorkItem> items, int width = 900) : flow(std::move(items))
    {
        pane = std::make_unique<ReaderPane>(&flow, recorder.actions());
        pane->resize(width, 700);
        pane->show();
        // Kept as a result rather than verified here: QVERIFY ends a failing test by returning
        // from the current function, which in a constructor would leave the test itself running.
        // That is why tests begin with QVERIFY(f.ok).
        ok = QTest::qWaitForWindowExposed(pane.get());
    }
    // Focuses a message the way the list would, through the model's filters, then runs the pending
    // events so that work the pane has posted is done before the test looks at it.
    void focus(const QString& id)
    {
        flow.filters()->setFocusedID(id);
        QCoreApplication::processEvents();
    }
    // Reads a label whether or not it is visible, so a text found this way does not prove that the
    // page shows it; use shown() for that.
    QString textOf(const char* name) const
    {
        return Testing::namedChild<QLabel>(pane.get(), QString::fromUtf8(name))->text();
    }
    // The subject on the page; none while the empty state shows.
    std::optional<QString> shownSubject() const
    {
        // The subject label can keep a text while the page is hidden, so the empty state is asked
        // first. The optional also keeps "no message" apart from a message with an empty subject.
        if (Testing::namedChild<QWidget>(pane.get(), u"readerEmpty"_qs)->isVisible())
            return std::nullopt;
        return Testing::namedChild<QLabel>(pane.get(), u"readerSubject"_qs)->text();
    }
    // A part of the page by name, null while the page does not show it: the page is built once, and
    // what an item lacks is hidden rather than missing.
    template <typename T = QWidget> T* shown(const char* name) const
    {
        return Testing::shownChild<T>(pane.get(), QString::fromUtf8(name));
    }
    // The action bar on the page, none for the empty state.
    QWidget* actionBar() const { return shown("readerActions"); }
    // The layout the action bar shows; its controls are named alike in the three.
    QWidget* actionLayout() const
    {
        // All three layouts have to exist under the bar for this search, and the visible one wins.
        // With a 900 px pane the first name matches; at 200 px the first two are passed over and
        // the compact one is returned.
        for (const char* name : {"readerActionsWide", "readerActionsShort", "readerActionsCompact"}) {
            auto* layout = Testing::namedChild<QWidget>(actionBar(), QString::fromUtf8(name));
            if (layout->isVisible())
                return layout;
        }
        // Reached when no layout is visible. Callers use the result without a null check, so they
        // must have focused a message before.
        return nullptr;
    }
    // A control of the layout shown, null when that layout shows none (the others, hidden, may).
    template <typename T> T* action(const char* name) const
    {
        return Testing::shownChild<T>(actionBar(), QString::fromUtf8(name));
    }
    // Looks the button up again at each call, in the layout shown at that moment. Fetch the menu
    // anew after a change to the message instead of holding on to an earlier pointer.
    QMenu* moreMenu() const
    {
        return Testing::namedChild<DS::DSMenuButton>(actionLayout(), u"readerMore"_qs)->menu();
    }

    // The pane is given a pointer to the model and the recorder's actions, so it must go first.
    // Members are destroyed in reverse order of declaration, which takes the pane down before
    // both; keep it declared after them.
    FlowModel flow;
    Recorder recorder;
    std::unique_ptr<ReaderPane> pane;
    bool ok = false;
};

// A message due today whose body holds the quoted words three times: "Le toit fuit" at 0, the
// lower-case form at 14 and the exact form again at 28. The highlight test counts on these
// positions, so changing the body means changing its cursor positions too.
WorkItem analysed(const char* id)
{
    WorkItem w = item(QString::fromUtf8(id), Urgency::today);
    w.body = QStringLiteral("Le toit fuit. le toit fuit. Le toit fuit encore.");
    w.urgencyReason = {QStringLiteral("Une fuite"), QStringLiteral("Le toit fuit")};
    return w;
}

} // namespace

// QTest runs the private slots in the order they are declared and feeds a function from the slot
// of the same name ending in _data. Tests build their own model and widgets, but the clipboard,
// the theme and the appearance belong to the whole process, so a test that depends on one of them
// sets it first.
class ReaderPaneTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once, before the first pane is built: several tests compare widget widths with text
    // widths, which depend on the fonts registered here. The reduced motion setting sits on the
    // shared theme and so covers the whole run.
    void initTestCase()
    {
        DS::Font::registerFonts();
        DS::Theme::instance().setReduceMotion(true);
    }

    void noFocus_showsTheEmptyStateOnly()
    {
        Fixture f({analysed("a")});
        QVERIFY(f.ok);
        // A null result covers both a hidden bar and one that was not built yet; the next test
        // tells the two apart.
        QVERIFY(!f.actionBar());
        QVERIFY(Testing::namedChild<QWidget>(f.pane.get(), u"readerEmpty"_qs)->isVisible());
        f.focus(QStringLiteral("a"));
        QVERIFY(f.actionBar());
        // The message leaves its queue and then the model loses all its messages before events are
        // processed, so the pane has to cope with a focused message that is gone, not just with a
        // cleared focus.
        f.flow.moves()->move({QStringLiteral("a")}, WorkState::done);
        f.flow.setItems({});
        QCoreApplication::processEvents();
        QVERIFY(!f.shownSubject());
    }

    // The action bar and the analysis panel are built with the first message shown, not before (a start
    // shows none), and serve every message after.
    void itemControls_builtWithTheFirstMessageAndKept()
    {
        Fixture f({analysed("a"), analysed("b")});
        QVERIFY(f.ok);
        // Absent is stricter than hidden: a pane that built these controls at the start and merely
        // hid them would fail here.
        for (const char* name : {"readerActions", "analysisPanel"})
            QVERIFY2(Testing::absent<QWidget>(f.pane.get(), QString::fromUtf8(name)), name);
        f.focus(QStringLiteral("a"));
        auto* bar = Testing::namedChild<QWidget>(f.pane.get(), u"readerActions"_qs);
        auto* panel = Testing::namedChild<QWidget>(f.pane.get(), u"analysisPanel"_qs);
        // Passing through the empty state between the two messages shows that the controls survive
        // being hidden, not just a direct change from one message to the other.
        f.flow.filters()->setFocusedID(std::nullopt);
        QCoreApplication::processEvents();
        QVERIFY(!f.shownSubject());
        f.focus(QStringLiteral("b"));
        QCOMPARE(f.shownSubject(), std::optional(QStringLiteral("Subject b")));
        // Comparing the whole list with the first pointer catches two mistakes at once: a bar that
        // was rebuilt, and a second bar added next to the one kept.
        QCOMPARE(Testing::namedChildren<QWidget>(f.pane.get(), u"readerActions"_qs), QList<QWidget*>{bar});
        QCOMPARE(Testing::namedChildren<QWidget>(f.pane.get(), u"analysisPanel"_qs), QList<QWidget*>{panel});
        QVERIFY(bar->isVisible() && panel->isVisible());
    }

    // A queue (or a filter) that shows nothing leaves the reader empty too, whatever was focused in the
    // queue before; going back brings the focused message back.
    void emptyList_showsTheEmptyState()
    {
        WorkItem done = analysed("d");
        done.state = WorkState::done;
        Fixture f({analysed("a"), done});
        QVERIFY(f.ok);
        f.focus(QStringLiteral("a"));
        auto* empty = Testing::namedChild<QWidget>(f.pane.get(), u"readerEmpty"_qs);
        // The message d was the one in the done queue; moving it out leaves that queue empty while
        // a keeps its place in the other. The queue can then be switched without touching the
        // focus by hand.
        f.flow.moves()->move({QStringLiteral("d")}, WorkState::toDecide);
        f.flow.filters()->setQueue(WorkQueue::done);
        QCoreApplication::processEvents();
        QVERIFY(!f.shownSubject());
        QVERIFY(empty->isVisible());
        QVERIFY(!f.actionBar());
        f.flow.filters()->setQueue(WorkQueue::toProcess);
        QCoreApplication::processEvents();
        QCOMPARE(f.shownSubject(), std::optional(QStringLiteral("Subject a")));
        // The second way to an empty list: the queue still holds a, but no message contains this
        // text.
        f.flow.filters()->setSearchText(QStringLiteral("aucun message ne contient ceci"));
        QCoreApplication::processEvents();
        QVERIFY(empty->isVisible());
    }

    // The name column is the object name of the layout widget that must be visible at that width,
    // and the layout column selects which captions and menu entries are expected with it.
    void actionBar_layoutFollowsTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<ReaderLayout>("layout");
        QTest::addColumn<QString>("name");
        QTest::addRow("wide") << 900 << ReaderLayout::wide << QStringLiteral("readerActionsWide");
        QTest::addRow("medium") << 440 << ReaderLayout::short_ << QStringLiteral("readerActionsShort");
        QTest::addRow("narrow") << 200 << ReaderLayout::compact << QStringLiteral("readerActionsCompact");
    }
    void actionBar_layoutFollowsTheWidth()
    {
        QFETCH(int, width);
        QFETCH(ReaderLayout, layout);
        QFETCH(QString, name);
        Fixture f({analysed("a")}, width);
        QVERIFY(f.ok);
        f.focus(QStringLiteral("a"));
        QCOMPARE(f.actionLayout()->objectName(), name);
        // The compact bar has no room for state buttons, so their actions open the "more" menu
        // instead. The three leading entries are compared, which leaves the rest of the menu free
        // to change.
        if (layout == ReaderLayout::compact) {
            QVERIFY(!f.action<QAbstractButton>("readerDone"));
            QCOMPARE(menuTexts(f.moreMenu()).mid(0, 3),
                     (QStringList{QStringLiteral("Marquer traité"), QStringLiteral("Mettre en attente"),
                                  QStringLiteral("-")}));
        } else {
            // The two wider layouts both keep the button and differ in its caption: "Marquer
            // traité" at 900 px, "Traité" at 440 px. Their menu starts with the priority entry, as
            // the state actions need no second place.
            QCOMPARE(f.action<QAbstractButton>("readerDone")->text(), layout == ReaderLayout::wide
                                                                          ? QStringLiteral("Marquer traité")
                                                                          : QStringLiteral("Traité"));
            QCOMPARE(menuTexts(f.moreMenu()).first(), QStringLiteral("Modifier la priorité"));
        }
    }

    // A message already in a state offers the way back: the button that would set the state
    // changes its caption, icon and tooltip and moves the message to toDecide. A done message has
    // no wait button at all.
    void stateButtons_followTheItemsState()
    {
        WorkItem done = analysed("d");
        done.state = WorkState::done;
        WorkItem waiting = analysed("w");
        waiting.state = WorkState::waiting;
        Fixture f({done, waiting});
        QVERIFY(f.ok);
        f.flow.filters()->setQueue(WorkQueue::all); // the list shows both, as the reader does
        f.focus(QStringLiteral("d"));
        auto* doneButton = f.action<DS::DSButton>("readerDone");
        QCOMPARE(doneButton->text(), QStringLiteral("Rouvrir"));
        const DS::DSButtonStyle secondary{DS::DSButtonKind::secondary};
        QVERIFY(Testing::drawsAsButton(doneButton, secondary, QStringLiteral("arrow.uturn.backward")));
        QCOMPARE(doneButton->toolTip(), QStringLiteral("Rouvrir le message"));
        QVERIFY(!f.action<QAbstractButton>("readerWait"));
        // The click is checked through the recorder: the last move must name this one message and
        // its target state. The same check after w shows that the buttons act on the message now
        // focused, not on the one before.
        QTest::mouseClick(doneButton, Qt::LeftButton);
        QCOMPARE(f.recorder.moves.last(), qMakePair(QStringList{QStringLiteral("d")}, WorkState::toDecide));

        f.focus(QStringLiteral("w"));
        auto* waitButton = f.action<DS::DSButton>("readerWait");
        QCOMPARE(waitButton->text(), QStringLiteral("Reprendre"));
        QVERIFY(Testing::drawsAsButton(waitButton, secondary, QStringLiteral("play")));
        QCOMPARE(waitButton->toolTip(), QStringLiteral("Remettre à traiter"));
        QTest::mouseClick(waitButton, Qt::LeftButton);
        QCOMPARE(f.recorder.moves.last(), qMakePair(QStringList{QStringLiteral("w")}, WorkState::toDecide));
    }

    // The remembered reply type is changed after the message is on the page, so a type read when
    // the page was filled would be out of date by the time of the click.
    void reply_usesTheRememberedTypeAtTheClick()
    {
        Fixture f({analysed("a")});
        QVERIFY(f.ok);
        f.focus(QStringLiteral("a"));
        DS::DSSplitButton* reply = f.action<DS::DSSplitButton>("readerReply");
        QVERIFY(reply->isEnabled());
        f.flow.replies()->setBatchIntent(ReplyIntent::requestDocument);
        QCoreApplication::processEvents();
        // Looked up again after the change, so the test does not depend on the pane keeping the
        // same button.
        reply = f.action<DS::DSSplitButton>("readerReply");
        QCOMPARE(reply->menuButton()->toolTip(),
                 QStringLiteral("Choisir le type de réponse (actuel : Demander une pièce)"));
        // A split button has two halves. The main one sends the request at once with the
        // remembered type; the other opens the menu, whose button names the current type in its
        // tooltip.
        QTest::mouseClick(Testing::namedChild<QAbstractButton>(reply, u"splitMainButton"_qs), Qt::LeftButton);
        QCOMPARE(f.recorder.requests.last(),
                 qMakePair(ReplyIntent::requestDocument, std::optional(QStringLiteral("a"))));
        const QStringList entries = menuTexts(reply->menu());
        // U+2026 is the ellipsis character. Filtering on it keeps the entries that contain it, and
        // exactly one may, so an ellipsis added to another reply type fails here.
        QCOMPARE(entries.filter(QChar(0x2026)), QStringList{QStringLiteral("Proposer des créneaux…")});
    }

    // Without an analysis the reply is disabled and its tooltip says why, but the state and "more"
    // buttons go on working. The panel takes its other form: a pending notice and "set priority"
    // in place of "modify priority".
    void notAnalysed_disablesTheReplyOnly()
    {
        WorkItem w = realItem(QStringLiteral("m"));
        w.processing = ProcessingStatus::notAnalysed();
        // With no account name the meta line has to name another origin, which the last check of
        // this test reads at its start.
        w.account.clear();
        Fixture f({w});
        QVERIFY(f.ok);
        f.focus(QStringLiteral("m"));
        auto* reply = f.action<DS::DSSplitButton>("readerReply");
        QVERIFY(!reply->isEnabled());
        QCOMPARE(reply->toolTip(), QStringLiteral("Disponible après l'analyse IA du message"));
        QVERIFY(f.action<QAbstractButton>("readerDone")->isEnabled());
        QVERIFY(f.action<QAbstractButton>("readerMore")->isEnabled());
        QVERIFY(f.shown<DS::DottedUnderlineLabel>("pendingNotice"));
        QVERIFY(f.shown("setPriority"));
        QVERIFY(!f.shown("modifyPriority"));
        QVERIFY(f.textOf("readerMeta").startsWith(QStringLiteral("Sur mon Mac · ")));
    }

    void body_highlightsTheFirstExactQuote()
    {
        Fixture f({analysed("a")});
        QVERIFY(f.ok);
        f.focus(QStringLiteral("a"));
        QTextDocument* doc = Testing::namedChild<QTextEdit>(f.pane.get(), u"readerBody"_qs)->document();
        QTextCursor at(doc);
        // A cursor's charFormat() describes the character before it, so position 1 reads character
        // 0, the first letter of the first quote. Positions 15 and 30 likewise read characters 14
        // and 29, inside the second and third occurrences.
        at.setPosition(1);
        QVERIFY(at.charFormat().hasProperty(QTextFormat::BackgroundBrush));
        at.setPosition(15); // the lower-case "le toit fuit"
        QVERIFY(!at.charFormat().hasProperty(QTextFormat::BackgroundBrush));
        at.setPosition(30); // the second exact occurrence
        QVERIFY(!at.charFormat().hasProperty(QTextFormat::BackgroundBrush));
        // The search for the quote is case sensitive: "B" is not found in "abc" and gives no
        // range, rather than a range at 1.
        QCOMPARE(FlowPresentation::quoteRange(QStringLiteral("abc"), QStringLiteral("B")), std::nullopt);
    }

    void moreMenu_copiesTheSummaryAndConfirmsADossier()
    {
        WorkItem w = analysed("a");
        w.summary = QString();
        w.dossier.candidates = {QStringLiteral("Toiture")};
        Fixture f({w});
        QVERIFY(f.ok);
        // The summary to copy is empty, so the clipboard needs a known text beforehand. Otherwise
        // an entry that did nothing could leave an empty clipboard and still pass.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        f.focus(QStringLiteral("a"));
        QMenu* more = f.moreMenu();
        QCOMPARE(menuTexts(more),
                 (QStringList{QStringLiteral("Modifier la priorité"), QStringLiteral("Confirmer le dossier"),
                              QStringLiteral("-"), QStringLiteral("Copier le résumé")}));
        more->actions().last()->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString());
        // Entry 1 is "Confirmer le dossier", as the list compared above shows, and its submenu
        // holds the candidates. Choosing the single one changes the model directly, after which
        // the entry has to leave the menu.
        more->actions().at(1)->menu()->actions().first()->trigger();
        QCOMPARE(f.flow.filters()->focused()->dossier.confirmed, std::optional(QStringLiteral("Toiture")));
        QCoreApplication::processEvents();
        QVERIFY(!menuTexts(f.moreMenu()).contains(QStringLiteral("Confirmer le dossier")));
    }

    // Dossier names become menu entries as written: an "&" is neither dropped nor a mnemonic.
    void dossierMenus_showAnAmpersandAsWritten()
    {
        WorkItem w = analysed("a");
        w.dossier.candidates = {QStringLiteral("R&D"), QStringLiteral("Achats & ventes")};
        Fixture f({w});
        QVERIFY(f.ok);
        f.focus(QStringLiteral("a"));
        // The confirm submenu sits in second place, after the priority entry. The same names also
        // appear in the panel's "choose" menu, and both are checked because each one turns the
        // names into action texts.
        QMenu* confirm = f.moreMenu()->actions().at(1)->menu();
        auto* choose = f.shown<DS::DSMenuButton>("chooseDossier");
        QVERIFY(confirm && choose);
        for (QMenu* menu : {confirm, choose->menu()}) {
            QCOMPARE(menu->actions().size(), 2);
            for (int i = 0; i < 2; ++i) {
                const QString text = menu->actions().at(i)->text();
                // Qt reads a single "&" in an action's text as the mark of a mnemonic: a raw "R&D"
                // would give Alt+D and lose its "&" on display. The first check rules out the
                // shortcut, the second compares what the user reads with the candidate.
                QVERIFY2(QKeySequence::mnemonic(text).isEmpty(), qPrintable(text));
                QCOMPARE(DS::shownActionText(text), w.dossier.candidates.at(i));
            }
        }
        confirm->actions().at(0)->trigger();
        // The confirmed name must be the candidate itself, not the escaped text of the menu entry.
        QCOMPARE(f.flow.filters()->focused()->dossier.confirmed, std::optional(QStringLiteral("R&D")));
    }

    void analysisPanel_dossierAndCorrection()
    {
        WorkItem w = analysed("a");
        // Two candidates make the dossier ambiguous, so the panel offers a choice and hides the
        // plain confirm button. With a single candidate, as in the narrow reader test below, the
        // confirm button shows instead.
        w.dossier.candidates = {QStringLiteral("Nord"), QStringLiteral("Sud")};
        // This sender address makes the action text end with a note that the address takes no
        // replies.
        w.senderAddress = QStringLiteral("noreply@example.com");
        Fixture f({w});
        QVERIFY(f.ok);
        f.focus(QStringLiteral("a"));
        QCOMPARE(f.shown("dossierStatus")->property("statusText").toString(), QStringLiteral("  ·  ambigu"));
        QVERIFY(f.shown<DS::DSMenuButton>("chooseDossier"));
        QVERIFY(!f.shown("confirmDossier"));
        QVERIFY(f.textOf("actionText").endsWith(QStringLiteral(" — adresse sans réponse")));
        QVERIFY(!f.shown("correctionLine"));

        // The line appears while the user's urgency differs from the analysed one, and it names
        // the analysed one: here today, although the message now counts as now. Correcting back to
        // today removes the difference and with it the line.
        f.flow.correctUrgency(QStringLiteral("a"), Urgency::now);
        QCoreApplication::processEvents();
        auto* correction = f.shown<DS::DottedUnderlineLabel>("correctionLine");
        QVERIFY(correction);
        QCOMPARE(correction->text(), QStringLiteral("Corrigée par vous — analyse : moyenne (aujourd'hui)"));
        f.flow.correctUrgency(QStringLiteral("a"), Urgency::today);
        QCoreApplication::processEvents();
        QTRY_VERIFY(!f.shown("correctionLine"));
    }

    // Going from one message to another and back shows each one's own body, reply-to line and menus: the
    // panel's priority picker holds one picker checked on the shown urgency, and its "Choisir" menu the
    // shown message's candidates only, which act on that message.
    void switchingMessages_showsEachOnesBodyReplyToAndMenus()
    {
        WorkItem a = analysed("a");
        a.replyTo = QStringLiteral("secretariat@example.com");
        a.dossier.candidates = {QStringLiteral("Nord"), QStringLiteral("Sud")};
        WorkItem b = item(QStringLiteral("b"), Urgency::now);
        b.dossier.candidates = {QStringLiteral("Est"), QStringLiteral("Ouest")};
        Fixture f({a, b});
        QVERIFY(f.ok);
        // The first message comes back at the end because a page that is reused can go wrong on
        // the return: a reply-to line left hidden by b, or menu entries of b added to those of a.
        for (const WorkItem* shown : {&a, &b, &a}) {
            f.focus(shown->id);
            const QString name = shown->id;
            QCOMPARE(f.shownSubject(), std::optional(shown->subject));
            QCOMPARE(Testing::namedChild<QTextEdit>(f.pane.get(), u"readerBody"_qs)->toPlainText(),
                     shown->body);
            // A hidden line gives null, so comparing optionals checks both cases in one step: a
            // has a reply-to address and must show it, b has none and must show no line at all.
            auto* replyTo = f.shown<QLabel>("readerReplyTo");
            QCOMPARE(replyTo ? std::optional(replyTo->text()) : std::nullopt,
                     shown->replyTo.isEmpty()
                         ? std::nullopt
                         : std::optional(QStringLiteral("Réponse adressée à ") + shown->replyTo));

            auto* modify = f.shown<DS::DSMenuButton>("modifyPriority");
            QVERIFY2(modify, qPrintable(name));
            QCOMPARE(menuTexts(modify->menu()), QStringList{QStringLiteral("Modifier la priorité")});
            // Gathering every checked entry, rather than looking for the right one, also catches
            // an urgency left checked from the message before.
            QStringList checked;
            for (QAction* choice : modify->menu()->actions().first()->menu()->actions()) {
                if (choice->isChecked())
                    checked << choice->text();
            }
            QCOMPARE(checked, QStringList{FlowPresentation::urgencyChoiceTitle(shown->urgency)});

            auto* choose = f.shown<DS::DSMenuButton>("chooseDossier");
            QVERIFY2(choose, qPrintable(name));
            QStringList candidates;
            for (QAction* entry : choose->menu()->actions())
                candidates << DS::shownActionText(entry->text());
            QCOMPARE(candidates, shown->dossier.candidates);
        }
        // The last entry of "Choisir" confirms the shown message's last candidate, on that message.
        f.shown<DS::DSMenuButton>("chooseDossier")->menu()->actions().last()->trigger();
        QCOMPARE(f.flow.filters()->focused()->id, a.id);
        QCOMPARE(f.flow.filters()->focused()->dossier.confirmed, std::optional(QStringLiteral("Sud")));
    }

    // A change to the shown message (a correction here) updates the page in place: the same body and
    // header, the scroll position kept. Another message starts at the top.
    void changeToTheShownMessage_keepsThePageAndItsScroll()
    {
        WorkItem w = analysed("a");
        // Eighty lines in a pane 400 px high give the page far more to scroll than the 200 px used
        // below.
        w.body = QStringList(80, QStringLiteral("Une ligne du message, assez longue pour la page."))
                     .join(QLatin1Char('\n'));
        Fixture f({w, analysed("b")});
        QVERIFY(f.ok);
        f.pane->resize(900, 400);
        f.focus(QStringLiteral("a"));
        QTextEdit* body = Testing::namedChild<QTextEdit>(f.pane.get(), u"readerBody"_qs);
        auto* subject = Testing::namedChild<QLabel>(f.pane.get(), u"readerSubject"_qs);
        // QScrollArea keeps its content inside a viewport widget, so three steps lead from the
        // body to the area: the page, the viewport, the area itself. Another container around the
        // body would change the count, and the check on the cast result would then fail.
        auto* scroll = qobject_cast<QScrollArea*>(body->parentWidget()->parentWidget()->parentWidget());
        QVERIFY(scroll);
        // The scroll range follows the layout of the long body, which may need more than one pass
        // of events. A value set before that would be cut down to the maximum of the moment.
        QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 200);
        scroll->verticalScrollBar()->setValue(200);

        f.flow.correctUrgency(QStringLiteral("a"), Urgency::now);
        QCoreApplication::processEvents();
        QVERIFY(f.shown("correctionLine"));
        // Comparing pointers shows that the widgets were kept; equal texts alone would also pass
        // on a page that was rebuilt.
        QCOMPARE(Testing::namedChild<QTextEdit>(f.pane.get(), u"readerBody"_qs), body);
        QCOMPARE(Testing::namedChild<QLabel>(f.pane.get(), u"readerSubject"_qs), subject);
        QCOMPARE(scroll->verticalScrollBar()->value(), 200);

        f.focus(QStringLiteral("b"));
        QCOMPARE(f.shownSubject(), std::optional(QStringLiteral("Subject b")));
        // Read through the pointer taken while a was shown, so the label is shown to serve b as
        // well.
        QCOMPARE(subject->text(), f.flow.items().at(1).subject);
        QCOMPARE(scroll->verticalScrollBar()->value(), 0);
    }

    // A narrow reader keeps every value inside its own column: nothing runs under the dossier's
    // "Confirmer" or the priority's "Modifier", and every value's text fits its width.
    void analysisPanel_narrowReader_keepsValuesClearOfTheActionColumn()
    {
        WorkItem w = analysed("a");
        // One long candidate brings up the confirm button and at the same time gives its neighbour
        // more text than fits on a line at 300 px.
        w.dossier.candidates = {QStringLiteral("Résidence des Tilleuls, bâtiment B, escalier 3")};
        w.missingInfo =
            QStringLiteral("le numéro du lot, la date de la dernière intervention et l'accord écrit du "
                           "syndic de copropriété");
        Fixture f({w}, 300);
        QVERIFY(f.ok);
        f.focus(QStringLiteral("a"));
        auto* panel = Testing::namedChild<QWidget>(f.pane.get(), u"analysisPanel"_qs);
        auto* confirm = Testing::namedChild<QWidget>(f.pane.get(), u"confirmDossier"_qs);
        QVERIFY(panel && confirm);
        QTRY_VERIFY(confirm->isVisible());
        // The left edge of the confirm button, in the panel's coordinates, is where the action
        // column begins. Everything below is mapped to the same coordinates before it is compared
        // with it.
        const int actionLeft = confirm->mapTo(panel, QPoint(0, 0)).x();
        ViewRenders::save(f.pane.get(), QStringLiteral("reader-narrow-dossier"));
        QVERIFY2(panel->width() <= f.pane->width(), qPrintable(QString::number(panel->width())));
        auto* dossier = Testing::namedChild<QWidget>(f.pane.get(), u"dossierStatus"_qs);
        // The point at x = width lies just past the widget's last pixel, so touching the column is
        // allowed and covering its first pixel is not.
        QVERIFY(dossier->mapTo(panel, QPoint(dossier->width(), 0)).x() <= actionLeft);
        QVERIFY(dossier->height() >= dossier->heightForWidth(dossier->width()));
        for (QLabel* label : panel->findChildren<QLabel*>()) {
            if (!label->isVisible() || label->text().isEmpty())
                continue;
            const QRect shown(label->mapTo(panel, QPoint(0, 0)), label->size());
            // A label that begins in the action column belongs to it and is not a value. The
            // others must end before it: QRect::right() is the last pixel covered, so with the
            // column at 110 a label from 10 with a width of 100 ends at 109 and passes.
            if (shown.left() >= actionLeft)
                continue;
            QVERIFY2(shown.right() < actionLeft, qPrintable(label->text()));
            // The text itself fits: a wrapping label is tall enough, a one-line one wide enough.
            const QSize needed = label->wordWrap()
                                     ? QSize(label->width(), label->heightForWidth(label->width()))
                                     : label->sizeHint();
            // One pixel of slack is left for rounding. For a wrapping label the needed width is
            // its own width, so the height decides; for a one-line label both sides of the size
            // hint count.
            QVERIFY2(label->width() >= needed.width() - 1 && label->height() >= needed.height() - 1,
                     qPrintable(label->text()));
        }
    }

    // Switching the appearance with a message open recolours its body: the text stays drawn in the new
    // appearance's text colour, clear of its background.
    void appearanceSwitch_restylesTheOpenBody_data()
    {
        QTest::addColumn<DS::Appearance>("from");
        QTest::addColumn<DS::Appearance>("to");
        QTest::addRow("light to dark") << DS::Appearance::light << DS::Appearance::dark;
        QTest::addRow("dark to light") << DS::Appearance::dark << DS::Appearance::light;
    }
    void appearanceSwitch_restylesTheOpenBody()
    {
        QFETCH(DS::Appearance, from);
        QFETCH(DS::Appearance, to);
        // Set before the pane is built, so that the body is first laid out in the old appearance
        // and the later switch has something to recolour.
        ViewRenders::setAppearance(from);
        Fixture f({analysed("a")});
        QVERIFY(f.ok);
        f.focus(QStringLiteral("a"));
        ViewRenders::setAppearance(to);
        const QImage image =
            ViewRenders::save(f.pane.get(), QStringLiteral("reader-after-appearance-switch"));
        QTextEdit* body = Testing::namedChild<QTextEdit>(f.pane.get(), u"readerBody"_qs);
        // The image covers the pane, while the body may reach below its visible part, so the area
        // is cut to the image before pixels are read.
        const QRect area =
            QRect(body->mapTo(f.pane.get(), QPoint(0, 0)), body->size()).intersected(image.rect());
        QVERIFY(!area.isEmpty());
        const QColor text = DS::Palette::resolve(DS::Palette::Token::text, to);
        const QColor ground = DS::Palette::resolve(DS::Palette::Token::background, to);
        // The sum of the three channel differences, from 0 for equal colours to 765 between pure
        // black and pure white.
        const auto distance = [](QColor a, QColor b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                   std::abs(a.blue() - b.blue());
        };
        int textPixels = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // A pixel counts when it is close to the new text colour and also far from the new
                // background. The second limit leaves out the pale edge pixels of antialiased
                // letters, and more than 50 hits are required so that a few stray pixels cannot
                // pass.
                if (distance(pixel, text) < 60 && distance(pixel, ground) > 300)
                    ++textPixels;
            }
        }
        QVERIFY2(textPixels > 50, qPrintable(QString::number(textPixels)));
    }

    // The reply pill shows the sparkle before its title, in the pill's content colour: the text colour
    // when the reply is available, the tertiary one while the message waits for its analysis.
    void replyPill_showsTheSparkleInTheContentColour_data()
    {
        QTest::addColumn<DS::Appearance>("appearance");
        QTest::addColumn<bool>("available");
        // Both appearances are combined with both states, giving four rows, so each content colour
        // is checked on the pill's fill in light and in dark.
        for (DS::Appearance appearance : {DS::Appearance::light, DS::Appearance::dark}) {
            const QString name = ViewRenders::appearanceName(appearance);
            QTest::addRow("%s, available", qPrintable(name)) << appearance << true;
            QTest::addRow("%s, not analysed", qPrintable(name)) << appearance << false;
        }
    }
    void replyPill_showsTheSparkleInTheContentColour()
    {
        QFETCH(DS::Appearance, appearance);
        QFETCH(bool, available);
        ViewRenders::setAppearance(appearance);
        WorkItem w = analysed("a");
        // The whole message is replaced, not just its status, so the disabled case runs on an item
        // that carries none of the analysis set up above.
        if (!available) {
            w = realItem(QStringLiteral("a"));
            w.processing = ProcessingStatus::notAnalysed();
        }
        Fixture f({w});
        QVERIFY(f.ok);
        f.focus(QStringLiteral("a"));
        DS::DSSplitButton* reply = f.action<DS::DSSplitButton>("readerReply");
        QCOMPARE(reply->isEnabled(), available);
        // Brought to the same format as the expected image, so that the two are compared on equal
        // terms.
        const QImage shot = reply->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        ViewRenders::save(f.pane.get(), available ? QStringLiteral("reader-reply-pill")
                                                  : QStringLiteral("reader-reply-pill-disabled"));

        // The symbol as the pill should draw it: 13 px, 12 px from the leading edge, centred in 28 px.
        const QColor fill = DS::Palette::resolve(DS::Palette::Token::lineStrong, appearance);
        const QColor content = DS::Palette::resolve(DS::pillContentToken(available), appearance);
        QImage expected(shot.size(), QImage::Format_ARGB32_Premultiplied);
        expected.fill(fill);
        {
            // The painter lives in its own block because it has to be finished with the image
            // before the pixels are read.
            QPainter p(&expected);
            p.setRenderHint(QPainter::Antialiasing);
            // Centring 13 px in 28 gives a top edge at 7.5, so the symbol covers 12 to 25 across
            // and 7.5 to 20.5 down.
            DS::Icons::paint(p, QRectF(12, (28 - 13) / 2.0, 13, 13), QStringLiteral("sparkles"), content);
        }
        int inked = 0;
        // The window checked is the symbol with a margin of 2 px at the sides and 3.5 px above and
        // below, so ink that strays next to the symbol is caught too. It stops short of the title,
        // which the expected image does not contain.
        for (int y = 4; y < 24; ++y) {
            for (int x = 10; x < 27; ++x) {
                const QColor want = expected.pixelColor(x, y);
                const QColor got = shot.pixelColor(x, y);
                const int off = std::abs(want.red() - got.red()) + std::abs(want.green() - got.green()) +
                                std::abs(want.blue() - got.blue());
                // The tolerance is a sum over three channels and absorbs small differences in
                // antialiasing, while a wrong colour or a shifted symbol goes past it.
                QVERIFY2(off < 60, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
                if (want != fill)
                    ++inked;
            }
        }
        // Guards the comparison itself: if the icon drew nothing, the expected image would be
        // plain fill and an empty pill would match it.
        QVERIFY(inked > 10);
    }

    // Tab from the message list walks the page in the order it shows, the action bar first and the
    // analysis panel before the body, then goes on to the window's later controls; a message shown after
    // another keeps that order, also when its analysis panel takes the other form.
    void tab_followsThePageFromTheList()
    {
        WorkItem unread = realItem(QStringLiteral("mail:x"));
        unread.processing = ProcessingStatus::notAnalysed();
        FlowModel flow(DemoMailbox::items() << unread);
        Recorder recorder;
        // Declared after the model and the recorder, so it is destroyed before them and takes the
        // list, the reader and the later button with it as its children.
        QWidget window;
        auto* row = new QHBoxLayout(&window);
        auto* list = new MessageListView(&flow, recorder.actions(), &window);
        row->addWidget(list);
        row->addWidget(new ReaderPane(&flow, recorder.actions(), &window), 1);
        // A control made after the reader, as the status bar's buttons are.
        auto* later = new QPushButton(QStringLiteral("later"), &window);
        later->setObjectName(QStringLiteral("later"));
        row->addWidget(later);
        window.resize(1100, 700);
        window.show();
        // Key presses move the focus only in an active window; being exposed, which is enough for
        // the other tests, is not enough here.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The unread message gives the panel its not-analysed form, and the first message comes
        // back after it, so the tab order is checked across both changes of form.
        for (const QString& shown : {DemoMailbox::items().at(0).id, DemoMailbox::items().at(1).id, unread.id,
                                     DemoMailbox::items().at(0).id}) {
            flow.filters()->setFocusedID(shown);
            QCoreApplication::processEvents();
            auto* rows = Testing::namedChild<QWidget>(list, u"messageRows"_qs);
            rows->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(rows->hasFocus());
            QStringList order;
            // The limit of 40 ends the walk if the focus runs in a circle and misses the last
            // button; the check on the last entry then fails instead of the test hanging.
            for (int step = 0; step < 40 && !later->hasFocus(); ++step) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                const QWidget* w = QApplication::focusWidget();
                QVERIFY(w);
                QString where = w->objectName();
                // Controls inside the action bar or the panel are reported under the container's
                // name, because the order of the parts matters here and not that of the buttons
                // within them.
                for (const QWidget* up = w; up; up = up->parentWidget()) {
                    if (up->objectName() == u"readerActions"_qs || up->objectName() == u"analysisPanel"_qs) {
                        where = up->objectName();
                        break;
                    }
                }
                // Steps within one part collapse into one entry, so a good walk reads
                // readerActions, analysisPanel, readerBody, later. A part that is left and entered
                // again appears twice.
                if (order.isEmpty() || order.last() != where)
                    order << where;
            }
            const QString seen = order.join(QStringLiteral(" → "));
            // value(0) gives an empty string for an empty list, so a walk without any step fails
            // this check rather than reading out of range.
            QVERIFY2(order.value(0) == u"readerActions"_qs, qPrintable(seen));
            const qsizetype panel = order.indexOf(u"analysisPanel"_qs);
            const qsizetype body = order.indexOf(u"readerBody"_qs);
            // indexOf gives -1 for a part that was not reached and 0 would put the panel ahead of
            // the bar, so the panel must come after 0 and the body after the panel.
            QVERIFY2(panel > 0 && body > panel, qPrintable(seen));
            QVERIFY2(order.last() == u"later"_qs && order.count(u"readerActions"_qs) == 1, qPrintable(seen));
        }
    }

    // At the narrowest split (a 720-px window with its sidebar open leaves the reader about 258 px) the
    // page stays inside the pane: the subject wraps, one-line texts end in "…", no control passes the
    // pane's edge and no two texts overlap.
    void narrow_keepsThePageInsideThePane_data()
    {
        QTest::addColumn<DS::Appearance>("appearance");
        QTest::addRow("light") << DS::Appearance::light;
        QTest::addRow("dark") << DS::Appearance::dark;
    }
    void narrow_keepsThePageInsideThePane()
    {
        QFETCH(DS::Appearance, appearance);
        ViewRenders::setAppearance(appearance);
        WorkItem w = DemoMailbox::items().at(2);
        w.subject = QStringLiteral("Porte du parking restée ouverte depuis ce matin");
        w.senderAddress = QStringLiteral("nadia.benali@residence-des-tilleuls.example.com");
        Fixture f({w}, 258);
        QVERIFY(f.ok);
        f.pane->resize(258, 1400); // the whole page in view, so that every control is checked
        f.focus(w.id);
        // A larger minimum would let the page push the split wider or be cut off, whatever the
        // layout does at 258 px.
        QVERIFY(f.pane->minimumSizeHint().width() <= 258);
        ViewRenders::save(f.pane.get(), QStringLiteral("reader-258"));
        const QStringList faults = LayoutFaults::of(f.pane.get());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        auto* subject = Testing::namedChild<QLabel>(f.pane.get(), u"readerSubject"_qs);
        // One and a half line heights separate one line from two without depending on the exact
        // font: at a spacing of 20 px the limit is 30, above a single line and below two.
        QVERIFY(subject->height() > subject->fontMetrics().lineSpacing() * 3 / 2); // two lines at least
        auto* sender = Testing::namedChild<QLabel>(f.pane.get(), u"readerSenderName"_qs);
        QVERIFY2(sender->width() >= sender->sizeHint().width(), "a short name is shown whole");
        for (const char* name : {"readerSenderAddress", "readerMeta"}) {
            auto* line = Testing::namedChild<DS::TokenLabel>(f.pane.get(), QString::fromUtf8(name));
            // The long address and the meta line must really be shortened at this width; ending in
            // the ellipsis character tells an elided text from one that was simply clipped.
            QVERIFY2(line->shownText().endsWith(QChar(0x2026)), name);
        }
    }

    // A name takes its own width in the sender line, also after a longer one was shown: the address
    // follows it at the row's spacing, with no gap left by the name before.
    void senderLine_followsEachNamesWidth()
    {
        // The references below point into this list, so it stays a named constant. The test also
        // relies on the sender name at index 2 being wider than the one at index 1, which the
        // width check near the end confirms.
        const QList<WorkItem> demo = DemoMailbox::items();
        const WorkItem& shorter = demo.at(1);
        const WorkItem& longer = demo.at(2);
        Fixture f(demo, 380);
        QVERIFY(f.ok);
        auto* name = Testing::namedChild<QLabel>(f.pane.get(), u"readerSenderName"_qs);
        auto* address = Testing::namedChild<QLabel>(f.pane.get(), u"readerSenderAddress"_qs);
        QList<int> widths;
        for (const WorkItem* item : {&shorter, &longer, &shorter}) {
            f.focus(item->id);
            QTRY_COMPARE(name->text(), item->senderName);
            // QRect::right() is x + width - 1, so one more is taken off to get the free pixels
            // between the two labels: a name from 0 to 49 and an address at 54 are 4 apart. The
            // wait lets the row settle after the new name is set.
            QTRY_COMPARE(address->x() - name->geometry().right() - 1, DS::Space::xs);
            widths.append(name->width());
        }
        QVERIFY(widths.at(1) > widths.at(0));
        // Equal widths on the return show that the longer name left no minimum or stretch behind.
        QCOMPARE(widths.at(2), widths.at(0));
    }

    void renders_data()
    {
        QTest::addColumn<DS::Appearance>("appearance");
        QTest::addRow("light") << DS::Appearance::light;
        QTest::addRow("dark") << DS::Appearance::dark;
    }
    // Saves pictures of the main states for a person to look at and makes no check on their
    // content; the one condition tested is that the pane came up.
    void renders()
    {
        QFETCH(DS::Appearance, appearance);
        ViewRenders::setAppearance(appearance);
        QList<WorkItem> items = DemoMailbox::items();
        WorkItem unread = realItem(QStringLiteral("mail:x"));
        unread.processing = ProcessingStatus::notAnalysed();
        unread.replyTo = QStringLiteral("secretariat@example.com");
        // The tags are part of the subject text, so the picture shows how the label treats markup,
        // and the length forces the subject to wrap.
        unread.subject = QStringLiteral(
            "<i>Objet</i> très long d'un message lu dans Mail qui passe sur deux lignes au moins");
        items << unread;
        Fixture f(items, 680);
        QVERIFY(f.ok);
        f.focus(items.at(0).id);
        ViewRenders::save(f.pane.get(), QStringLiteral("reader"));
        f.focus(QStringLiteral("mail:x"));
        ViewRenders::save(f.pane.get(), QStringLiteral("reader-not-analysed"));
        f.pane->resize(300, 700);
        // Needs at least six demo messages; the index has to follow if the demo mailbox gets
        // shorter.
        f.focus(items.at(5).id);
        ViewRenders::save(f.pane.get(), QStringLiteral("reader-narrow"));
        f.pane->resize(900, 700);
        f.focus(QString());
        f.flow.filters()->setFocusedID(std::nullopt);
        ViewRenders::save(f.pane.get(), QStringLiteral("reader-empty"));
    }
};

// Supplies main() with an application object and runs the slots above. The class is declared in a
// source file and uses Q_OBJECT, so its generated meta-object code has to be included here, after
// the class.
QTEST_MAIN(ReaderPaneTest)
#include "tst_ReaderPane.moc"
