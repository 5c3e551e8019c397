/*
 * Checks the functions that turn work items, key presses and widths into what the message list and
 * reader show, by comparing their results with fixed French texts and values. Table-driven cases
 * come in pairs: a slot ending in _data fills named rows, and Qt Test then runs the slot of the
 * same name once per row. The other slots build an item from the shared fixtures and often change
 * one field at a time, so the order of their statements is part of the check. One case installs a
 * small in-memory English translator and takes it out again, because installed translators are
 * shared by the whole application.
 */
#include "Features/Flow/FlowPresentation.h"
#include "FlowFixtures.h"

#include <QCoreApplication>
#include <QTranslator>
#include <QtTest>

using namespace Corvelle;
using namespace Corvelle::FlowPresentation;
using namespace Corvelle::FlowFixtures;

namespace {

// The English table's entries for the received-date labels, without a compiled .qm.
class EnglishLabels : public QTranslator
{
public:
    // Qt passes the context and the source text. A null string means "no entry here", so Qt goes
    // on to other translators and finally to the source text itself. That is why everything
    // outside these two entries still comes out in French while this table is installed.
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        if (qstrcmp(context, "WorkItem") != 0)
            return {};
        if (QString::fromUtf8(source) == QStringLiteral("Aujourd'hui, %1"))
            return QStringLiteral("Today, %1");
        if (QString::fromUtf8(source) == QStringLiteral("Hier, %1"))
            return QStringLiteral("Yesterday, %1");
        return {};
    }
    // The base class reports an empty table when no file has been loaded, and installTranslator
    // then returns false. Answering false here lets the QVERIFY around the installation pass.
    bool isEmpty() const override { return false; }
};

// Builds a list of predictable ids: 3 gives i0, i1, i2, and 0 gives an empty list. An id such as
// "gone" can never be in it.
QStringList ids(int n)
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << QStringLiteral("i%1").arg(i);
    return out;
}

} // namespace

// Qt Test keeps row values as meta-types, so each custom column type needs a declaration. The
// macro specialises a template, so it has to stand at global scope, with qualified names, ahead of
// the code that uses the type.
Q_DECLARE_METATYPE(Corvelle::FlowPresentation::ListKey)
Q_DECLARE_METATYPE(Corvelle::FlowPresentation::ListKeyOutcome)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(Corvelle::FlowPresentation::ListWidthLayout)

class FlowPresentationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rowFill_followsFocusThenTickThenHover()
    {
        // Each line switches off the strongest flag still set, so the expected fill is that of the
        // strongest one left.
        QCOMPARE(rowFill(true, true, true), RowFill::selected);
        QCOMPARE(rowFill(false, true, true), RowFill::accentSoft); // ticked wins over hover
        QCOMPARE(rowFill(false, false, true), RowFill::hover);
        QCOMPARE(rowFill(false, false, false), RowFill::clear);
    }

    void shortDate_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("expected");
        // The word for today gives way to the time, while any other day keeps the part before the
        // comma. A label without a separator, or with two of them, comes back whole: "a, b, c"
        // must not be cut to "a".
        QTest::addRow("today") << QStringLiteral("Aujourd'hui, 9 h 05") << QStringLiteral("9 h 05");
        QTest::addRow("yesterday") << QStringLiteral("Hier, 23 h 59") << QStringLiteral("Hier");
        QTest::addRow("day and month") << QStringLiteral("3 mars, 10 h 00") << QStringLiteral("3 mars");
        QTest::addRow("unknown date") << QStringLiteral("Date inconnue") << QStringLiteral("Date inconnue");
        QTest::addRow("two separators") << QStringLiteral("a, b, c") << QStringLiteral("a, b, c");
    }
    void shortDate()
    {
        QFETCH(QString, label);
        QFETCH(QString, expected);
        // The namespace is spelled out because this slot has the same name and would hide the free
        // function inside the class. The other slots named after the function they check do the
        // same.
        QCOMPARE(FlowPresentation::shortDate(label), expected);
    }

    // The English interface labels today's messages with the translated word: the row shows the time.
    void shortDate_readsTheTranslatedTodayWord()
    {
        // The translator lives on the stack. If a check below fails, the slot returns early and
        // the destructor of QTranslator uninstalls it, so later slots don't see English.
        EnglishLabels english;
        QVERIFY(QCoreApplication::installTranslator(&english));
        QCOMPARE(FlowPresentation::shortDate(QStringLiteral("Today, 9:05 AM")), QStringLiteral("9:05 AM"));
        QCOMPARE(FlowPresentation::shortDate(QStringLiteral("Yesterday, 9:05 AM")),
                 QStringLiteral("Yesterday"));
        // A label built by the work item under that table.
        const QDateTime now = at(10, 15);
        const QString label = WorkItem::receivedLabelFor(60, now);
        // Checked before the cut below, which relies on this prefix. The message prints the label
        // that was really built.
        QVERIFY2(label.startsWith(QStringLiteral("Today, ")), qPrintable(label));
        // "Today, " has seven characters, so mid(7) leaves what follows the separator. Taking the
        // expected text from the label keeps the check independent of the time format.
        QCOMPARE(FlowPresentation::shortDate(label), label.mid(7));
        // The demonstration's fixed French labels still show their time.
        QCOMPARE(FlowPresentation::shortDate(QStringLiteral("Aujourd'hui, 7 h 42")),
                 QStringLiteral("7 h 42"));
        QCoreApplication::removeTranslator(&english);
        // With the table gone, "Today" is an ordinary day word again and the part before the comma
        // is kept. The same input gave the time above, so the word must be looked up at each call
        // and not kept from an earlier one.
        QCOMPARE(FlowPresentation::shortDate(QStringLiteral("Today, 9:05 AM")), QStringLiteral("Today"));
    }

    void stateMark_firstRuleThatHolds()
    {
        // The same item goes through all the steps and earlier fields stay set. The nature is
        // still invoice when the processing marks win, and the processing is still failed when the
        // draft wins, so reordering the steps would lose the precedence check.
        WorkItem w = item(QStringLiteral("a"));
        w.nature = MailNature::invoice;
        // The extra parentheses are needed: the preprocessor splits macro arguments at commas
        // inside braces.
        QCOMPARE(stateMark(w), (StateMark{StateMark::Kind::nature, QStringLiteral("Facture")}));
        w.processing = ProcessingStatus::notAnalysed();
        QCOMPARE(stateMark(w), (StateMark{StateMark::Kind::notAnalysed, QStringLiteral("Non analysé")}));
        w.processing = ProcessingStatus::failed(QStringLiteral("timeout"));
        QCOMPARE(stateMark(w), (StateMark{StateMark::Kind::failed, QStringLiteral("Échec")}));
        w.state = WorkState::draftReady; // wins over the failure
        QCOMPARE(stateMark(w), (StateMark{StateMark::Kind::draftReady, QStringLiteral("Brouillon prêt")}));
    }

    void dragPreviewTitle_countsOnlyATickedRowAmongSeveral()
    {
        const WorkItem w = item(QStringLiteral("a"));
        QCOMPARE(dragPreviewTitle(w, true, 3), QStringLiteral("3 messages"));
        QCOMPARE(dragPreviewTitle(w, true, 1), w.senderName);  // never "1 messages"
        QCOMPARE(dragPreviewTitle(w, false, 3), w.senderName); // an unticked row drags itself
    }

    void rowAccessibleLabel_namesSenderSubjectAndLevel()
    {
        const WorkItem w = item(QStringLiteral("a"), Urgency::now);
        QCOMPARE(rowAccessibleLabel(w),
                 w.senderName + QStringLiteral(", ") + w.subject + QStringLiteral(", priorité critique"));
    }

    void listTitle_natureOnlyForTheAllQueue()
    {
        // The same nature is passed for two queues. It gives the title in the first and is ignored
        // in the waiting queue, which keeps its own name.
        QCOMPARE(listTitle(WorkQueue::all, MailNature::invoice), QStringLiteral("Facture"));
        QCOMPARE(listTitle(WorkQueue::all, std::nullopt), QStringLiteral("Tous les messages"));
        QCOMPARE(listTitle(WorkQueue::waiting, MailNature::invoice), QStringLiteral("En attente"));
    }

    void shownLevels_keepsCountedLevelsAndTheFilter()
    {
        // The counts come through a callback asked per level; here medium has 2 and the rest 0.
        const auto counts = [](PriorityLevel level) { return level == PriorityLevel::medium ? 2 : 0; };
        QCOMPARE(shownLevels(counts, std::nullopt), QList<PriorityLevel>{PriorityLevel::medium});
        // The filtered level stays although its count is 0. Whole lists are compared, so medium
        // also has to come before unknown.
        QCOMPARE(shownLevels(counts, PriorityLevel::unknown),
                 (QList<PriorityLevel>{PriorityLevel::medium, PriorityLevel::unknown}));
        QCOMPARE(segmentText(PriorityLevel::unknown, 0), QStringLiteral("Non évaluée 0"));
        QCOMPARE(segmentAccessibleLabel(PriorityLevel::critical, 4),
                 QStringLiteral("Priorité critique, 4 messages"));
    }

    void listKeyFor_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("modified");
        QTest::addColumn<ListKey>("expected");
        // Letters go by the typed text and its case: a capital K is not a shortcut although its
        // key code is that of k. Arrow keys carry no text, so only their key code can identify
        // them. A modifier turns a known letter into other.
        QTest::addRow("j") << int(Qt::Key_J) << QStringLiteral("j") << false << ListKey::next;
        QTest::addRow("K capital") << int(Qt::Key_K) << QStringLiteral("K") << false << ListKey::other;
        QTest::addRow("down") << int(Qt::Key_Down) << QString() << false << ListKey::next;
        QTest::addRow("up") << int(Qt::Key_Up) << QString() << false << ListKey::previous;
        QTest::addRow("x") << int(Qt::Key_X) << QStringLiteral("x") << false << ListKey::toggle;
        QTest::addRow("ctrl+e") << int(Qt::Key_E) << QStringLiteral("e") << true << ListKey::other;
        QTest::addRow("h") << int(Qt::Key_H) << QStringLiteral("h") << false << ListKey::hold;
        QTest::addRow("r") << int(Qt::Key_R) << QStringLiteral("r") << false << ListKey::reply;
        QTest::addRow("escape") << int(Qt::Key_Escape) << QStringLiteral("\x1b") << false << ListKey::escape;
        QTest::addRow("return") << int(Qt::Key_Return) << QStringLiteral("\r") << false << ListKey::other;
    }
    void listKeyFor()
    {
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(bool, modified);
        QFETCH(ListKey, expected);
        QCOMPARE(FlowPresentation::listKeyFor(key, text, modified), expected);
    }

    void listKeyOutcome_data()
    {
        using K = ListKeyOutcome::Kind;
        QTest::addColumn<ListKey>("key");
        QTest::addColumn<int>("visible");
        QTest::addColumn<std::optional<QString>>("focused");
        QTest::addColumn<bool>("hasSelection");
        QTest::addColumn<ListKeyOutcome>("expected");
        // A typed empty optional, because the type streamed into a row has to match the column's
        // type exactly.
        const std::optional<QString> none;
        const auto focus = [](const char* id) { return ListKeyOutcome{K::focus, QString::fromUtf8(id), {}}; };
        QTest::addRow("j without focus takes the first")
            << ListKey::next << 3 << none << false << focus("i0");
        QTest::addRow("k without focus takes the first")
            << ListKey::previous << 3 << none << false << focus("i0");
        // The ends don't wrap: with i0 to i2, next on i2 gives i2 and previous on i0 gives i0.
        // Without a focus, or with one that is no longer listed, both directions start from the
        // first row.
        QTest::addRow("j on the last stays")
            << ListKey::next << 3 << std::optional(QStringLiteral("i2")) << false << focus("i2");
        QTest::addRow("k on the first stays")
            << ListKey::previous << 3 << std::optional(QStringLiteral("i0")) << false << focus("i0");
        QTest::addRow("j after a hidden focus takes the first")
            << ListKey::next << 3 << std::optional(QStringLiteral("gone")) << false << focus("i0");
        QTest::addRow("j on an empty list") << ListKey::next << 0 << none << false << ListKeyOutcome{};
        QTest::addRow("x without focus") << ListKey::toggle << 3 << none << false << ListKeyOutcome{};
        // Unlike moving, ticking doesn't look the id up in the visible list: "gone" comes back as
        // it was given.
        QTest::addRow("x on a hidden focus")
            << ListKey::toggle << 3 << std::optional(QStringLiteral("gone")) << false
            << ListKeyOutcome{K::toggle, QStringLiteral("gone"), {}};
        // A move also carries the target state, done or waiting. The reply request below names
        // only the item and leaves the state empty.
        QTest::addRow("e") << ListKey::done << 3 << std::optional(QStringLiteral("i1")) << false
                           << ListKeyOutcome{K::move, QStringLiteral("i1"), WorkState::done};
        QTest::addRow("h") << ListKey::hold << 3 << std::optional(QStringLiteral("i1")) << false
                           << ListKeyOutcome{K::move, QStringLiteral("i1"), WorkState::waiting};
        QTest::addRow("r") << ListKey::reply << 3 << std::optional(QStringLiteral("i1")) << false
                           << ListKeyOutcome{K::request, QStringLiteral("i1"), {}};
        QTest::addRow("escape with nothing ticked")
            << ListKey::escape << 3 << none << false << ListKeyOutcome{};
        // Escape depends on whether anything is ticked, not on the focus, and its outcome carries
        // no id.
        QTest::addRow("escape with ticks")
            << ListKey::escape << 3 << none << true << ListKeyOutcome{K::clearSelection, {}, {}};
    }
    void listKeyOutcome()
    {
        QFETCH(ListKey, key);
        QFETCH(int, visible);
        QFETCH(std::optional<QString>, focused);
        QFETCH(bool, hasSelection);
        QFETCH(ListKeyOutcome, expected);
        QCOMPARE(FlowPresentation::listKeyOutcome(key, ids(visible), focused, hasSelection), expected);
    }

    void bulkTexts()
    {
        // The long form takes its plural from 2 upwards; the short form is the bare number.
        QCOMPARE(bulkCountText(1, true), QStringLiteral("1 coché"));
        QCOMPARE(bulkCountText(2, true), QStringLiteral("2 cochés"));
        QCOMPARE(bulkCountText(12, false), QStringLiteral("12"));
        QCOMPARE(replyMenuTitle(ReplyIntent::followUp),
                 QStringLiteral("type de réponse (actuel : Préparer une relance)"));
        QCOMPARE(replyEntryTitle(ReplyIntent::proposeSlots), QStringLiteral("Proposer des créneaux…"));
        QCOMPARE(replyEntryTitle(ReplyIntent::acknowledge), QStringLiteral("Accuser réception"));
    }

    void listWidthLayout_data()
    {
        QTest::addColumn<double>("offered");
        QTest::addColumn<double>("stored");
        QTest::addColumn<std::optional<double>>("drag");
        QTest::addColumn<ListWidthLayout>("expected");
        // The expected values are the lower bound, the upper bound and the width used. The upper
        // bound here is 380 less than the offered width: 1000 gives 620, and 1200 further down
        // gives 820. The stored 420 lies in the range and is kept.
        QTest::addRow("1000 wide, default")
            << 1000.0 << 420.0 << std::optional<double>() << ListWidthLayout{340, 620, 420};
        // 700 less 380 leaves 320, which is under the usual lower bound of 340, so the lower bound
        // comes down with it and the range shrinks to one value.
        QTest::addRow("700 wide") << 700.0 << 420.0 << std::optional<double>()
                                  << ListWidthLayout{320, 320, 320};
        // 600 less 380 would leave 220, but the result stays at 260.
        QTest::addRow("600 wide") << 600.0 << 420.0 << std::optional<double>()
                                  << ListWidthLayout{260, 260, 260};
        QTest::addRow("stored beyond the range")
            << 1200.0 << 1000.0 << std::optional<double>() << ListWidthLayout{340, 820, 820};
        // A running drag takes the place of the stored width: 500 is used, not 420.
        QTest::addRow("dragging") << 1000.0 << 420.0 << std::optional<double>(500)
                                  << ListWidthLayout{340, 620, 500};
    }
    void listWidthLayout()
    {
        QFETCH(double, offered);
        QFETCH(double, stored);
        QFETCH(std::optional<double>, drag);
        QFETCH(ListWidthLayout, expected);
        QCOMPARE(FlowPresentation::listWidthLayout(offered, stored, drag), expected);
    }

    void readerTitles_byLayoutAndState()
    {
        ReaderTitles wide = readerTitles(ReaderLayout::wide, WorkState::toDecide);
        QCOMPARE(wide.reply, QStringLiteral("Répondre avec l'IA"));
        QCOMPARE(wide.done, QStringLiteral("Marquer traité"));
        QCOMPARE(wide.wait, QStringLiteral("Mettre en attente"));
        QCOMPARE(wide.doneHelp, QStringLiteral("Marquer traité (E)"));
        ReaderTitles shortDone = readerTitles(ReaderLayout::short_, WorkState::done);
        QCOMPARE(shortDone.done, QStringLiteral("Rouvrir"));
        QVERIFY(shortDone.wait.isEmpty()); // no waiting button for a done item
        // For a waiting item the wait button turns into its reverse and resumes the item, with a
        // matching symbol.
        ReaderTitles shortWaiting = readerTitles(ReaderLayout::short_, WorkState::waiting);
        QCOMPARE(shortWaiting.done, QStringLiteral("Traité"));
        QCOMPARE(shortWaiting.wait, QStringLiteral("Reprendre"));
        QCOMPARE(shortWaiting.waitSymbol, QStringLiteral("play"));
        ReaderTitles compact = readerTitles(ReaderLayout::compact, WorkState::toDecide);
        QCOMPARE(compact.reply, QStringLiteral("Répondre"));
        QVERIFY(compact.done.isEmpty() && compact.wait.isEmpty());
        // The toggles don't restore the earlier state: a waiting item marked done goes to toDecide
        // when it is reopened.
        QCOMPARE(toggledDone(WorkState::done), WorkState::toDecide);
        QCOMPARE(toggledDone(WorkState::waiting), WorkState::done);
        QCOMPARE(toggledWait(WorkState::waiting), WorkState::toDecide);
    }

    void quoteRange_firstExactOccurrence()
    {
        using Range = QPair<qsizetype, qsizetype>;
        // "ab" occurs at 0 and at 6, and the first one is expected. The next line shows that case
        // matters.
        QCOMPARE(quoteRange(QStringLiteral("ab AB ab"), QStringLiteral("ab")), std::optional(Range(0, 2)));
        QCOMPARE(quoteRange(QStringLiteral("xx AB"), QStringLiteral("ab")), std::nullopt);
        // An empty quote has to be handled apart, since a plain QString search finds an empty
        // string at position 0.
        QCOMPARE(quoteRange(QStringLiteral("abc"), QString()), std::nullopt);
    }

    void readerMetaLine_namesTheLocalFolders()
    {
        WorkItem w = item(QStringLiteral("a"));
        // Without an account the line starts with the name for local folders. The received label
        // is then taken over unchanged.
        w.account.clear();
        w.receivedLabel = QStringLiteral("Hier, 9 h 10");
        w.state = WorkState::waiting;
        QCOMPARE(readerMetaLine(w), QStringLiteral("Sur mon Mac · Hier, 9 h 10 · En attente"));
        QCOMPARE(urgencyChoiceTitle(Urgency::unspecified), QStringLiteral("Faible — non indiquée"));
    }

    void dossierText_byState()
    {
        using Tone = DossierText::Tone;
        // One proposal is built up step by step: no candidate, one, two, then a confirmed name.
        // The candidates stay in place at the end, so the last check shows that the confirmation
        // outranks the ambiguity.
        DossierProposal d;
        QCOMPARE(dossierText(d), (DossierText{QString(), QStringLiteral("Aucun"), Tone::tertiary}));
        d.candidates = {QStringLiteral("Nord")};
        QCOMPARE(dossierText(d),
                 (DossierText{QStringLiteral("Nord"), QStringLiteral("  ·  proposé"), Tone::tertiary}));
        d.candidates << QStringLiteral("Sud");
        QCOMPARE(dossierText(d), (DossierText{QStringLiteral("Nord ou Sud"), QStringLiteral("  ·  ambigu"),
                                              Tone::secondary}));
        d.confirmed = QStringLiteral("Sud");
        QCOMPARE(dossierText(d),
                 (DossierText{QStringLiteral("Sud"), QStringLiteral("  ·  confirmé"), Tone::tertiary}));
    }

    void analysisTexts()
    {
        QCOMPARE(capitalisedFirst(QStringLiteral("éléments")), QStringLiteral("Éléments"));
        // Only the first letter changes: ß becomes SS, so six characters turn into seven, while
        // the inner ß stays. Code that replaced one character by one would fail here.
        QCOMPARE(capitalisedFirst(QStringLiteral("ßtraße")),
                 QStringLiteral("SStraße")); // may give two letters
        QCOMPARE(capitalisedFirst(QString()), QString());
        WorkItem w = item(QStringLiteral("a"));
        w.senderAddress = QStringLiteral("noreply@example.com");
        QCOMPARE(actionText(w), QStringLiteral("Répondre — adresse sans réponse"));
        // The sender's noreply address is still set at this point, so a usable reply-to is enough
        // to drop the warning.
        w.replyTo = QStringLiteral("anne@example.com"); // only the reply-to decides
        QCOMPARE(actionText(w), QStringLiteral("Répondre"));
        QCOMPARE(correctionLine(w), QString());
        // The line is empty until an earlier urgency is recorded; it then names that earlier
        // value, not the current one.
        w.urgencyCorrectedFrom = Urgency::today;
        QCOMPARE(correctionLine(w), QStringLiteral("Corrigée par vous — analyse : moyenne (aujourd'hui)"));
    }

    void draggedWidth_clampsToTheRange()
    {
        // The arguments are the starting width, the movement and the two bounds. 420 + 50 gives
        // 470; 420 - 500 is -80 and is raised to 340; 420 + 900 is 1320 and is cut to 620.
        QCOMPARE(draggedWidth(420, 50, 340, 620), 470.0);
        QCOMPARE(draggedWidth(420, -500, 340, 620), 340.0);
        QCOMPARE(draggedWidth(420, 900, 340, 620), 620.0);
    }
};

// The generated main creates a QCoreApplication without a GUI, which installing the translator
// needs. The moc include has to follow the class, because a Q_OBJECT class defined in a .cpp file
// gets its meta-object code compiled in here.
QTEST_GUILESS_MAIN(FlowPresentationTest)
#include "tst_FlowPresentation.moc"
