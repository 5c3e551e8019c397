#pragma once

#include "Core/Models/FlowRecords.h"
#include "Core/Models/PriorityLevel.h"
#include "Core/Models/WorkItem.h"
#include "Core/Models/WorkQueue.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// What the flow's screens show, as pure functions of the model's values, so that every rule of the
// message list, the rows, the bulk bar and the workspace is tested without a widget. Views map the
// semantic values here to design-system tokens.
namespace Corvelle::FlowPresentation {

// --- message row

// The row's background, first rule that holds: focused, ticked, hovered, else clear.
enum class RowFill
{
    selected,
    accentSoft,
    hover,
    clear
};
RowFill rowFill(bool focused, bool ticked, bool hovered);

// The word the received-date label starts with for today, in the interface language: the translated
// "Aujourd'hui, %1" up to its ", " (the demonstration's fixed French labels are matched as well).
bool isTodayWord(const QString& word);
// The row's short date: the time for a label of today, the day word or day and month otherwise, and
// the whole label when it is not made of exactly two ", "-separated parts.
QString shortDate(const QString& receivedLabel);

// The mark at the end of the summary line.
struct StateMark
{
    enum class Kind
    {
        draftReady,  // ready colour, medium weight
        notAnalysed, // secondary colour, dotted underline
        failed,      // critical colour, medium weight
        nature       // tertiary colour
    };
    Kind kind;
    QString text;
    friend bool operator==(const StateMark&, const StateMark&) = default;
};
StateMark stateMark(const WorkItem& item);

// The title of a dragged row's preview: "<n> messages" when the row is ticked among at least two
// ticked visible messages, else the sender name.
QString dragPreviewTitle(const WorkItem& item, bool ticked, int checkedVisibleCount);
// "<sender>, <subject>, priorité <level in lower case>".
QString rowAccessibleLabel(const WorkItem& item);
// "Décocher (X)" / "Cocher pour une action groupée (X)".
QString tickHelp(bool ticked);
// The tick box's accessibility label: "Décocher " or "Cocher " followed by the sender's name.
QString tickAccessibleLabel(const WorkItem& item, bool ticked);
// The row's accessibility hint, "Ouvre le message", and the name of its accessibility action that
// ticks or unticks it ("Décocher" when ticked, "Cocher" otherwise).
QString rowAccessibleHint();
QString rowTickActionName(bool ticked);

// --- message list

// The nature's label when the queue is `all` and a nature filter is set; the queue's label otherwise.
QString listTitle(WorkQueue queue, std::optional<MailNature> nature);
// Of critical, medium, low and unknown, the levels with a count of at least 1 or equal to the filter.
QList<PriorityLevel> shownLevels(const std::function<int(PriorityLevel)>& count,
                                 std::optional<PriorityLevel> filter);
// A level segment's text: the label, a space and the count (not looked up as a whole).
QString segmentText(PriorityLevel level, int count);
// "Priorité %@, %lld messages" with the lower-cased label and the count.
QString segmentAccessibleLabel(PriorityLevel level, int count);

// A key of the list as the keyboard gives it.
enum class ListKey
{
    next,     // j, Down
    previous, // k, Up
    toggle,   // x
    done,     // e
    hold,     // h
    reply,    // r
    escape,
    other
};
// Only the lower-case letters alone and the plain arrows and Escape are keys of the list; the caller
// passes the key code, the text it produced and whether a modifier other than the keypad was held.
ListKey listKeyFor(int qtKey, const QString& text, bool modified);

// What a key press does, for the view to apply.
struct ListKeyOutcome
{
    enum class Kind
    {
        ignored,
        focus,          // focus `id` and bring its row into view
        toggle,         // toggle the tick of `id`
        move,           // move [`id`] to `state`
        request,        // request a reply of the current type for `id`
        clearSelection, // untick everything
    };
    Kind kind = Kind::ignored;
    QString id;
    WorkState state = WorkState::toDecide;
    friend bool operator==(const ListKeyOutcome&, const ListKeyOutcome&) = default;
};
// The focus step: nothing when no item is visible; the first item when nothing visible is focused;
// otherwise the focused position plus `delta`, clamped to the list.
std::optional<int> stepTarget(const QStringList& visibleIds, const std::optional<QString>& focusedID,
                              int delta);
ListKeyOutcome listKeyOutcome(ListKey key, const QStringList& visibleIds,
                              const std::optional<QString>& focusedID, bool hasSelection);

// --- bulk bar

// "<n> coché" / "<n> cochés" in the wide layout, the digits alone in the compact one.
QString bulkCountText(int count, bool wide);
// "type de réponse (actuel : <label>)".
QString replyMenuTitle(ReplyIntent current);
// The intent's label, with "…" after the slot-proposing one.
QString replyEntryTitle(ReplyIntent intent);

// --- workspace

// The list column's width for an offered workspace width: the drag range lower…upper and the width
// shown (the drag width while dragging, else the stored one, clamped into the range).
struct ListWidthLayout
{
    double lower = 0;
    double upper = 0;
    double width = 0;
    friend bool operator==(const ListWidthLayout&, const ListWidthLayout&) = default;
};
ListWidthLayout listWidthLayout(double offered, double stored, std::optional<double> dragWidth);
// A drag's candidate width: the width at its start plus the translation, clamped to lower…upper.
double draggedWidth(double start, double translation, double lower, double upper);

// --- reader

// The action bar's three layouts, widest first: long titles, short titles, reply button alone.
enum class ReaderLayout
{
    wide,
    short_,
    compact
};
struct ReaderTitles
{
    QString reply;
    QString done; // empty in the compact layout
    QString wait; // empty in the compact layout or when the item is done
    QString doneSymbol;
    QString waitSymbol;
    QString doneHelp;
    QString waitHelp;
};
ReaderTitles readerTitles(ReaderLayout layout, WorkState state);
// The state toggles: done goes back to toDecide, anything else to done; waiting likewise.
WorkState toggledDone(WorkState state);
WorkState toggledWait(WorkState state);
// The first exact, case-sensitive occurrence of a non-empty quote in the body: (start, length).
std::optional<QPair<qsizetype, qsizetype>> quoteRange(const QString& body, const QString& quote);
// "<account or Sur mon Mac> · <received label> · <state label>".
QString readerMetaLine(const WorkItem& item);
// "<level label> — <urgency label in lower case>" for the priority picker.
QString urgencyChoiceTitle(Urgency urgency);

// --- analysis panel

struct DossierText
{
    enum class Tone
    {
        tertiary,
        secondary
    };
    QString names;  // the confirmed name, else the candidates joined with " ou "
    QString status; // "  ·  confirmé", "  ·  ambigu", "  ·  proposé" or "Aucun"
    Tone tone = Tone::tertiary;
    friend bool operator==(const DossierText&, const DossierText&) = default;
};
DossierText dossierText(const DossierProposal& dossier);
// The first user-perceived character upper-cased, the rest unchanged.
QString capitalisedFirst(const QString& text);
// The action's label, with " — adresse sans réponse" when the reply target takes no replies.
QString actionText(const WorkItem& item);
// "Corrigée par vous — analyse : <level> (<urgency>)", both lower-cased; empty without a correction.
QString correctionLine(const WorkItem& item);
// "« %1 »".
QString quoted(const QString& text);

} // namespace Corvelle::FlowPresentation
