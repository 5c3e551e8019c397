/*
 * Turns model values into what the flow's screens show: marks, titles, accessibility texts, column
 * widths and the effect of a key. The functions change nothing they are given and keep nothing
 * between calls beyond one constant word. A key press takes two steps: listKeyFor reduces it to a
 * list key, then listKeyOutcome decides its effect, with stepTarget finding the row for next and
 * previous. For the column, the range from listWidthLayout can serve as the bounds of
 * draggedWidth. Texts are either looked up through the local tr or joined from labels.
 */
#include "Features/Flow/FlowPresentation.h"

#include "Core/Mail/MailSafety.h"
#include "Core/Models/FlowRecords.h"

#include <QCoreApplication>
#include <QTextBoundaryFinder>
#include <algorithm>

namespace Corvelle::FlowPresentation {

namespace {

// Free functions have no QObject::tr, so the context is fixed here. Translations must be filed
// under exactly this context, otherwise Qt hands back the French source text.
QString tr(const char* text)
{
    return QCoreApplication::translate("Corvelle::FlowPresentation", text);
}

} // namespace

RowFill rowFill(bool focused, bool ticked, bool hovered)
{
    if (focused)
        return RowFill::selected;
    if (ticked)
        return RowFill::accentSoft;
    if (hovered)
        return RowFill::hover;
    return RowFill::clear;
}

bool isTodayWord(const QString& word)
{
    // The label is built from the translated "Aujourd'hui, %1" (WorkItem::receivedLabelFor), so the
    // word is whatever that translation puts before its ", ". The demonstration's labels are fixed
    // French texts, shown as written in both languages.
    static const QString french = QStringLiteral("Aujourd'hui");
    if (word == french)
        return true;
    // Looked up under the context "WorkItem" rather than through tr above, because the label's own
    // pattern is translated there.
    const QString pattern = QCoreApplication::translate("WorkItem", "Aujourd'hui, %1");
    const qsizetype placeholder = pattern.indexOf(QLatin1String("%1"));
    if (placeholder < 0)
        return false;
    // For a translation "Today, %1" the placeholder is at 7, the prefix is "Today, " and dropping
    // two characters leaves "Today".
    QString prefix = pattern.left(placeholder);
    if (!prefix.endsWith(QLatin1String(", ")))
        return false;
    prefix.chop(2);
    // Without the emptiness test, a pattern that is only ", %1" would make an empty first part
    // count as today.
    return !prefix.isEmpty() && word == prefix;
}

QString shortDate(const QString& receivedLabel)
{
    const QStringList parts = receivedLabel.split(QStringLiteral(", "));
    // "Aujourd'hui, 09:12" gives "09:12" and "12 mars, 09:12" gives "12 mars". With no separator,
    // or with two, the parts have no known roles and the label comes back whole.
    if (parts.size() != 2)
        return receivedLabel;
    return isTodayWord(parts.at(0)) ? parts.at(1) : parts.at(0);
}

StateMark stateMark(const WorkItem& item)
{
    // The order decides: a ready draft hides the processing marks, so an item in that state shows
    // it even if its processing failed. The nature is shown only when none of the earlier cases
    // holds.
    if (item.state == WorkState::draftReady)
        return {StateMark::Kind::draftReady, WorkStates::label(WorkState::draftReady)};
    if (item.processing.isNotAnalysed())
        return {StateMark::Kind::notAnalysed, tr("Non analysé")};
    if (item.processing.isFailed())
        return {StateMark::Kind::failed, tr("Échec")};
    return {StateMark::Kind::nature, MailNatures::label(item.nature)};
}

// An unticked row is titled by its sender even while others are ticked. A ticked row with a count
// of 1 is too, so the plural "messages" never follows a 1.
QString dragPreviewTitle(const WorkItem& item, bool ticked, int checkedVisibleCount)
{
    // Composed from the digits, not looked up.
    if (ticked && checkedVisibleCount >= 2)
        return QString::number(checkedVisibleCount) + QStringLiteral(" messages");
    return item.senderName;
}

QString rowAccessibleLabel(const WorkItem& item)
{
    // The three texts go into a single arg call, which replaces all the markers in one pass. With
    // chained calls, a subject containing "%3" would be taken for a marker itself.
    return tr("%1, %2, priorité %3")
        .arg(item.senderName, item.subject, PriorityLevels::label(item.priorityLevel()).toLower());
}

QString tickHelp(bool ticked)
{
    return ticked ? tr("Décocher (X)") : tr("Cocher pour une action groupée (X)");
}

QString tickAccessibleLabel(const WorkItem& item, bool ticked)
{
    // The name is put into a whole translated sentence, so a translation is free to place it
    // before the verb.
    return (ticked ? tr("Décocher %1") : tr("Cocher %1")).arg(item.senderName);
}

QString rowAccessibleHint()
{
    return tr("Ouvre le message");
}

QString rowTickActionName(bool ticked)
{
    return ticked ? tr("Décocher") : tr("Cocher");
}

QString listTitle(WorkQueue queue, std::optional<MailNature> nature)
{
    if (queue == WorkQueue::all && nature)
        return MailNatures::label(*nature);
    return WorkQueues::label(queue);
}

QList<PriorityLevel> shownLevels(const std::function<int(PriorityLevel)>& count,
                                 std::optional<PriorityLevel> filter)
{
    QList<PriorityLevel> levels;
    for (PriorityLevel level : PriorityLevels::allCases()) {
        // An unset filter equals no level. The second test keeps the filtered level listed when
        // its count falls to 0; without it the active filter would have no segment.
        if (count(level) >= 1 || filter == level)
            levels << level;
    }
    return levels;
}

QString segmentText(PriorityLevel level, int count)
{
    return PriorityLevels::label(level) + QLatin1Char(' ') + QString::number(count);
}

QString segmentAccessibleLabel(PriorityLevel level, int count)
{
    return tr("Priorité %1, %2 messages").arg(PriorityLevels::label(level).toLower()).arg(count);
}

ListKey listKeyFor(int qtKey, const QString& text, bool modified)
{
    // Tested before the key code, so that an arrow or Escape with a modifier is not a list key
    // either.
    if (modified)
        return ListKey::other;
    switch (qtKey) {
    case Qt::Key_Down:
        return ListKey::next;
    case Qt::Key_Up:
        return ListKey::previous;
    case Qt::Key_Escape:
        return ListKey::escape;
    default:
        // The remaining keys are judged by the text they produced, so the letters follow the
        // keyboard layout and not the key's position.
        break;
    }
    // The letters act only as the lower-case character alone: a capital is not a command.
    if (text == QLatin1String("j"))
        return ListKey::next;
    if (text == QLatin1String("k"))
        return ListKey::previous;
    if (text == QLatin1String("x"))
        return ListKey::toggle;
    if (text == QLatin1String("e"))
        return ListKey::done;
    if (text == QLatin1String("h"))
        return ListKey::hold;
    if (text == QLatin1String("r"))
        return ListKey::reply;
    return ListKey::other;
}

std::optional<int> stepTarget(const QStringList& visibleIds, const std::optional<QString>& focusedID,
                              int delta)
{
    if (visibleIds.isEmpty())
        return std::nullopt;
    // Here -1 stands both for no focus and for a focused id that is not visible. Both lead to the
    // first item, even for a step backwards.
    const qsizetype position = focusedID ? visibleIds.indexOf(*focusedID) : -1;
    if (position < 0)
        return 0;
    // With five items, position 4 and a delta of 1 give 5, clamped to 4. The list is not empty at
    // this point, so the upper bound is at least 0, as clamp requires.
    return int(std::clamp<qsizetype>(position + delta, 0, visibleIds.size() - 1));
}

ListKeyOutcome listKeyOutcome(ListKey key, const QStringList& visibleIds,
                              const std::optional<QString>& focusedID, bool hasSelection)
{
    using Kind = ListKeyOutcome::Kind;
    switch (key) {
    case ListKey::next:
    case ListKey::previous: {
        const auto target = stepTarget(visibleIds, focusedID, key == ListKey::next ? 1 : -1);
        if (!target)
            return {};
        // At either end of the list the clamped step gives the same id again, and the outcome is
        // still a focus, not ignored. The state has no role here; it repeats the field's default,
        // so comparisons with an outcome built without it hold.
        return {Kind::focus, visibleIds.at(*target), WorkState::toDecide};
    }
    case ListKey::toggle:
    case ListKey::done:
    case ListKey::hold:
    case ListKey::reply:
        // The focused id need not be among the visible items.
        if (!focusedID)
            return {};
        if (key == ListKey::toggle)
            return {Kind::toggle, *focusedID, WorkState::toDecide};
        if (key == ListKey::reply)
            return {Kind::request, *focusedID, WorkState::toDecide};
        // These keys set a fixed state, unlike toggledDone and toggledWait: e on an item already
        // done asks for done again.
        return {Kind::move, *focusedID, key == ListKey::done ? WorkState::done : WorkState::waiting};
    case ListKey::escape:
        if (!hasSelection)
            return {};
        return {Kind::clearSelection, QString(), WorkState::toDecide};
    case ListKey::other:
        break;
    }
    return {};
}

QString bulkCountText(int count, bool wide)
{
    // Composed from the digits and the word, not looked up.
    if (!wide)
        return QString::number(count);
    // French keeps the singular for 0 as well as 1: "0 coché", "1 coché", "2 cochés".
    return QString::number(count) + (count >= 2 ? QStringLiteral(" cochés") : QStringLiteral(" coché"));
}

QString replyMenuTitle(ReplyIntent current)
{
    // Joined as plain text; the split button puts it into its own translated help.
    return QStringLiteral("type de réponse (actuel : ") + ReplyIntents::label(current) + QLatin1Char(')');
}

QString replyEntryTitle(ReplyIntent intent)
{
    const QString label = ReplyIntents::label(intent);
    return intent == ReplyIntent::proposeSlots ? label + QChar(0x2026) : label;
}

ListWidthLayout listWidthLayout(double offered, double stored, std::optional<double> dragWidth)
{
    // Offered 900 leaves 520: lower is 340, upper 520, and a stored 300 is raised to 340. Offered
    // 700 leaves 320, and both bounds are 320. Offered 500 leaves only 120, yet both bounds stay
    // at 260. Lower thus keeps within 260 to 340, and upper never falls below it.
    const double available = offered - 380;
    const double lower = std::min(std::max(available, 260.0), 340.0);
    const double upper = std::max(available, lower);
    const double wanted = dragWidth.value_or(stored);
    return {lower, upper, std::min(upper, std::max(wanted, lower))};
}

double draggedWidth(double start, double translation, double lower, double upper)
{
    // The upper bound is raised to lower first, because std::clamp is undefined for reversed
    // bounds. From 340, a translation of 250 in the range 340 to 520 gives 590, cut to 520.
    return std::clamp(start + translation, lower, std::max(lower, upper));
}

ReaderTitles readerTitles(ReaderLayout layout, WorkState state)
{
    ReaderTitles titles;
    const bool done = state == WorkState::done;
    const bool waiting = state == WorkState::waiting;
    titles.reply = layout == ReaderLayout::wide ? tr("Répondre avec l'IA") : tr("Répondre");
    titles.doneSymbol = done ? QStringLiteral("arrow.uturn.backward") : QStringLiteral("checkmark");
    titles.waitSymbol = waiting ? QStringLiteral("play") : QStringLiteral("clock");
    titles.doneHelp = done ? tr("Rouvrir le message") : tr("Marquer traité (E)");
    titles.waitHelp = waiting ? tr("Remettre à traiter") : tr("Mettre en attente (H)");
    // The compact layout leaves here with both titles empty, but the symbols and help texts are
    // already set.
    if (layout == ReaderLayout::compact)
        return titles;
    if (layout == ReaderLayout::wide) {
        titles.done = done ? tr("Rouvrir") : tr("Marquer traité");
        titles.wait = waiting ? tr("Reprendre") : tr("Mettre en attente");
    } else {
        titles.done = done ? tr("Rouvrir") : tr("Traité");
        titles.wait = waiting ? tr("Reprendre") : tr("En attente");
    }
    // Cleared after both branches so that it holds for the wide and the short layout. The wait
    // symbol and help stay filled.
    if (done)
        titles.wait.clear();
    return titles;
}

// The state before is not remembered: a waiting item toggled twice goes to done and then to
// toDecide, not back to waiting.
WorkState toggledDone(WorkState state)
{
    return state == WorkState::done ? WorkState::toDecide : WorkState::done;
}

WorkState toggledWait(WorkState state)
{
    return state == WorkState::waiting ? WorkState::toDecide : WorkState::waiting;
}

std::optional<QPair<qsizetype, qsizetype>> quoteRange(const QString& body, const QString& quote)
{
    // An empty quote would be found at position 0 and give a range of no length.
    if (quote.isEmpty())
        return std::nullopt;
    const qsizetype start = body.indexOf(quote, 0, Qt::CaseSensitive);
    if (start < 0)
        return std::nullopt;
    return QPair<qsizetype, qsizetype>(start, quote.size());
}

QString readerMetaLine(const WorkItem& item)
{
    const QString account = item.account.isEmpty() ? tr("Sur mon Mac") : item.account;
    return account + QStringLiteral(" · ") + item.receivedLabel + QStringLiteral(" · ") +
           WorkStates::label(item.state);
}

QString urgencyChoiceTitle(Urgency urgency)
{
    return PriorityLevels::label(PriorityLevels::fromUrgency(urgency)) + QStringLiteral(" — ") +
           Urgencies::label(urgency).toLower();
}

DossierText dossierText(const DossierProposal& dossier)
{
    using Tone = DossierText::Tone;
    // A confirmed name wins over the candidates, however many are still listed.
    if (dossier.confirmed)
        return {*dossier.confirmed, tr("  ·  confirmé"), Tone::tertiary};
    const QString names = dossier.candidates.join(tr(" ou "));
    if (dossier.candidates.size() >= 2)
        return {names, tr("  ·  ambigu"), Tone::secondary};
    if (dossier.candidates.size() == 1)
        return {names, tr("  ·  proposé"), Tone::tertiary};
    return {QString(), tr("Aucun"), Tone::tertiary};
}

QString capitalisedFirst(const QString& text)
{
    if (text.isEmpty())
        return text;
    // A visible character can take several QChars: an "e" followed by a combining accent gives a
    // cut of 2, so the letter and its accent stay together.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    const qsizetype end = finder.toNextBoundary();
    // If the finder reports no boundary, one unit is taken, so the cut always lies after the
    // start.
    const qsizetype cut = end > 0 ? end : 1;
    return text.left(cut).toUpper() + text.mid(cut);
}

QString actionText(const WorkItem& item)
{
    const QString label = ExpectedActions::label(item.action);
    // The address tested is the one a reply would go to: replyTo when it is filled, otherwise the
    // sender's.
    const QString target = item.replyTo.isEmpty() ? item.senderAddress : item.replyTo;
    return ReplySafety::isNoReply(target) ? label + tr(" — adresse sans réponse") : label;
}

QString correctionLine(const WorkItem& item)
{
    if (!item.urgencyCorrectedFrom)
        return {};
    // Both parts of the line describe this recorded urgency, not the one the item has now.
    const Urgency analysed = *item.urgencyCorrectedFrom;
    return tr("Corrigée par vous — analyse : %1 (%2)")
        .arg(PriorityLevels::label(PriorityLevels::fromUrgency(analysed)).toLower(),
             Urgencies::label(analysed).toLower());
}

QString quoted(const QString& text)
{
    return tr("« %1 »").arg(text);
}

} // namespace Corvelle::FlowPresentation
