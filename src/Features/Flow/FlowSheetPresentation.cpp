/*
 * Turns the values of the reading, analysis and reply models into the texts, symbol names and
 * yes/no answers that the status bar and sheets display. Nothing is kept between calls: each
 * result depends on the arguments and, for translated texts, on the translators installed at that
 * moment. Proposals carry only an id, so functions needing more about the message look its item up
 * in the list they are given.
 */
#include "Features/Flow/FlowSheetPresentation.h"

#include "Core/Mail/MailSafety.h"

#include <QCoreApplication>
#include <QLocale>

namespace Corvelle::FlowPresentation {

namespace {

// Looks the French source text up under this fixed context; without a matching translation Qt
// returns the source text itself.
QString tr(const char* text)
{
    return QCoreApplication::translate("Corvelle::FlowPresentation", text);
}

// The pointer aims into the caller's list, so it is good only while that list lives unchanged. The
// first item with the id wins; null means the item is gone.
const WorkItem* itemOf(const QString& id, const QList<WorkItem>& items)
{
    for (const WorkItem& item : items) {
        if (item.id == id)
            return &item;
    }
    return nullptr;
}

} // namespace

// --- status bar

StatusContent statusContent(const MailReadModel::Phase& phase, const FlowSource& source)
{
    using Kind = MailReadModel::Phase::Kind;
    // The phase is tested before the source, so a read started while the demonstration is shown
    // still displays its progress or failure.
    if (phase.kind() == Kind::reading)
        return StatusContent::reading;
    if (phase.kind() == Kind::failed)
        return StatusContent::failure;
    return source.isMail() ? StatusContent::summary : StatusContent::nothing;
}

QString readingText(const QString& mailbox, int progress)
{
    // One substitution: a folder name holding "%1" stays as it is.
    return tr("Lecture de « %1 »… %2 %").arg(mailbox, QString::number(progress));
}

QString readFailureText(const QString& message)
{
    return tr("Lecture impossible : %1").arg(message);
}

QString doneTime(const MailReadModel::Phase& phase)
{
    // The time is taken from the phase only once it is done; every other kind gives an empty
    // string, which folderLine() can append as it is.
    if (phase.kind() != MailReadModel::Phase::Kind::done)
        return {};
    return tr(" · lus à %1").arg(WorkItem::clock(phase.at()));
}

QString folderLine(const QString& mailbox, int count, const QString& doneTime)
{
    // The done time brings its own leading separator, so an empty one leaves no trace: "INBOX", 12
    // and "" give "INBOX · 12 messages".
    return tr("%1 · %2 messages%3").arg(mailbox, QString::number(count), doneTime);
}

QString summaryLine(const QList<WorkItem>& items, const std::optional<MergeReport>& lastMerge)
{
    int pending = 0;
    int failed = 0;
    for (const WorkItem& item : items) {
        if (item.processing.isNotAnalysed())
            ++pending;
        else if (item.processing.isFailed())
            ++failed;
    }
    // Failed analyses leave priorities unknown too: the line never says all were analysed then.
    QString line;
    // The combined case must come first, or one count would hide the other: 3 pending and 2 failed
    // give "3 non analysé(s), 2 en échec : priorités inconnues".
    if (failed > 0 && pending > 0)
        line = tr("%1 non analysé(s), %2 en échec : priorités inconnues").arg(pending).arg(failed);
    else if (failed > 0)
        line = tr("%1 en échec d'analyse : priorités inconnues").arg(failed);
    else if (pending > 0)
        line = tr("%1 non analysé(s) : priorités inconnues").arg(pending);
    else
        line = tr("Tous analysés");
    // After a read where everything is new, such as 40 added and 0 updated or unchanged, the
    // report is left out. With 2 added, 1 updated and 37 unchanged it follows the analysis text.
    if (lastMerge && lastMerge->unchanged + lastMerge->updated >= 1) {
        line += QStringLiteral(" · ") + tr("%1 nouveau(x), %2 modifié(s), %3 inchangé(s)")
                                            .arg(lastMerge->added)
                                            .arg(lastMerge->updated)
                                            .arg(lastMerge->unchanged);
    }
    return line;
}

std::optional<QString> analysisLine(const AnalysisModel::Phase& phase,
                                    const std::optional<QString>& setupError)
{
    // A setup error replaces the line whatever the phase, even during a run.
    if (setupError)
        return *setupError;
    using Kind = AnalysisModel::Phase::Kind;
    switch (phase.kind()) {
    case Kind::running:
        return tr("Analyse IA : %1 / %2…").arg(phase.done()).arg(phase.total());
    case Kind::finished:
        if (phase.failed() < 1)
            return tr("Analyse IA terminée : %1 analysé(s)").arg(phase.analysed());
        return tr("Analyse IA terminée : %1 analysé(s), %2 en échec")
            .arg(phase.analysed())
            .arg(phase.failed());
    case Kind::cancelled:
        return tr("Analyse IA arrêtée : %1 analysé(s)").arg(phase.analysed());
    // Idle leaves the switch and ends in nullopt, so the caller can tell "no line" from an empty
    // text.
    case Kind::idle:
        break;
    }
    return std::nullopt;
}

bool offersAnalysis(int pendingCount, const AnalysisModel::Phase& phase)
{
    return pendingCount > 0 && !phase.isRunning();
}

// --- review sheet

ReplyIntent reviewIntent(const QList<ReplyProposal>& proposals, ReplyIntent batchIntent)
{
    return proposals.isEmpty() ? batchIntent : proposals.first().intent;
}

QString reviewTitle(ReplyIntent intent)
{
    return tr("Revue des réponses — %1").arg(ReplyIntents::label(intent));
}

bool reviewIsSimulated(const QList<ReplyProposal>& proposals, const QList<WorkItem>& items)
{
    // One proposal of a real item is enough to make the whole batch real. Proposals whose item is
    // gone do not count, and an empty batch reads as simulated.
    for (const ReplyProposal& proposal : proposals) {
        const WorkItem* item = itemOf(proposal.id, items);
        if (item && item->isReal)
            return false;
    }
    return true;
}

QString statusSymbol(ReplyProposal::Status::Kind kind)
{
    using Kind = ReplyProposal::Status::Kind;
    switch (kind) {
    case Kind::generating:
        return QStringLiteral("ellipsis.circle");
    case Kind::toReview:
        return QStringLiteral("circle");
    case Kind::validated:
        return QStringLiteral("checkmark.circle.fill");
    case Kind::skipped:
        return QStringLiteral("arrow.uturn.right.circle");
    case Kind::failed:
        return QStringLiteral("xmark.octagon.fill");
    }
    // Reached only by a value outside the cases above, which then looks like a proposal to review.
    return QStringLiteral("circle");
}

QString statusLabel(ReplyProposal::Status::Kind kind)
{
    using Kind = ReplyProposal::Status::Kind;
    switch (kind) {
    case Kind::generating:
        return tr("rédaction…");
    case Kind::toReview:
        return tr("à revoir");
    case Kind::validated:
        return tr("validée");
    case Kind::skipped:
        return tr("passée");
    case Kind::failed:
        return tr("échec");
    }
    return {};
}

QString proposalName(const ReplyProposal& proposal, const QList<WorkItem>& items)
{
    const WorkItem* item = itemOf(proposal.id, items);
    return item ? item->senderName : proposal.id;
}

QString placeholderLine(const QString& text)
{
    const QStringList fields = ReplySafety::unfilledFields(text);
    if (fields.isEmpty())
        return {};
    return tr("À compléter : %1").arg(fields.join(QStringLiteral(" · ")));
}

bool canValidate(const ReplyProposal& proposal, bool stale)
{
    // Staleness comes from the caller because judging it takes the current items, which a proposal
    // does not hold.
    return proposal.status.is(ReplyProposal::Status::Kind::toReview) && !stale &&
           !FlowReplies::hasPlaceholder(proposal.text);
}

bool batchFinished(const FlowReplies::ReviewSummary& summary)
{
    // A failed proposal keeps the batch open, while validated, skipped and excluded ones do not;
    // all counts at zero therefore means finished.
    return summary.failed == 0 && summary.remaining == 0;
}

QString reviewNote(bool isReal)
{
    return isReal ? tr("Valider ouvre ce brouillon dans Mail. Rien n'est envoyé : vous l'envoyez vous-même "
                       "depuis Mail.")
                  : tr("Démo : valider marque le message « brouillon prêt ». Rien n'est créé dans Mail, "
                       "rien n'est envoyé.");
}

// --- consent sheet

QString pluralSuffix(int count)
{
    return count >= 2 ? QStringLiteral("s") : QString();
}

QString consentMessages(int count)
{
    // The second arg() fills both %2 markers at once: 3 gives "3 messages non analysés", 1 gives
    // "1 message non analysé".
    return tr("%1 message%2 non analysé%2").arg(count).arg(pluralSuffix(count));
}

QString consentTitle(int count)
{
    return tr("Analyser %1 message%2 avec l'IA").arg(count).arg(pluralSuffix(count));
}

QString consentButton(int count)
{
    return tr("Analyser %1 message%2").arg(count).arg(pluralSuffix(count));
}

QString consentProviderNote(AIProviderKind provider)
{
    return tr("Les messages sont transmis à %1 uniquement pour cette analyse.")
        .arg(AIProviderKinds::displayName(provider));
}

// --- folder-reading sheet

bool isInboxPath(const QString& path)
{
    // Names from the store may come decomposed (NFD); equal means canonically equivalent.
    const QString lower = path.toLower().normalized(QString::NormalizationForm_C);
    // The whole path is compared, so "INBOX" matches but "INBOX/Clients" does not.
    return lower == QStringLiteral("inbox") || lower == QStringLiteral("boîte de réception") ||
           lower == QStringLiteral("reception");
}

QString folderSymbol(const QString& path)
{
    if (isInboxPath(path))
        return QStringLiteral("tray");
    // Composing the accents lets a decomposed "Indésirables" match the composed literal below.
    const QString lower = path.toLower().normalized(QString::NormalizationForm_C);
    const auto has = [&lower](const char* part) { return lower.contains(QString::fromUtf8(part)); };
    // These are substring tests and the first match wins, so their order decides for paths that
    // fit several: "Archive/Sent" gets the paper plane, not the archive box.
    if (has("sent") || has("envoy"))
        return QStringLiteral("paperplane");
    if (has("trash") || has("corbeille") || has("deleted"))
        return QStringLiteral("trash");
    if (has("junk") || has("spam") || has("indésirable"))
        return QStringLiteral("xmark.bin");
    if (has("draft") || has("brouillon"))
        return QStringLiteral("doc");
    if (has("archive"))
        return QStringLiteral("archivebox");
    return QStringLiteral("folder");
}

QString listDurationText(double seconds)
{
    // The locale is spelled out instead of using the default one, which could put a decimal point:
    // 1.46 becomes "1,5".
    const QString value = QLocale(QLocale::French, QLocale::France).toString(seconds, 'f', 1);
    return tr("Liste à jour · chargée en %1 s").arg(value);
}

QString choiceText(const FolderChoice& choice)
{
    // The account's shown name serves display only; choiceStillListed() compares the stored name.
    return MailReadModel::shownAccountName(choice.account) + QStringLiteral(" › ") + choice.mailbox;
}

bool choiceStillListed(const FolderChoice& choice, const QList<CleanupAccount>& accounts)
{
    // The search goes on past an account of the right name that lacks the folder, since another
    // account may share that name.
    for (const CleanupAccount& account : accounts) {
        if (account.name == choice.account && account.mailboxes.contains(choice.mailbox))
            return true;
    }
    return false;
}

} // namespace Corvelle::FlowPresentation
