#pragma once

#include "Core/AI/AIProviderKind.h"
#include "Core/Mail/CleanupAccount.h"
#include "Core/Models/FlowRecords.h"
#include "Core/Models/WorkItem.h"
#include "Core/Persistence/FolderChoice.h"
#include "Features/Flow/AnalysisModel.h"
#include "Features/Flow/FlowModel.h"
#include "Features/Flow/FlowReplies.h"
#include "Features/Flow/MailReadModel.h"

#include <QList>
#include <QString>
#include <optional>

// What the flow's status bar and sheets (review, analysis consent, folder reading) show, as pure
// functions of the models' values, tested without widgets.
namespace Corvelle::FlowPresentation {

// --- reading and analysis status bar

enum class StatusContent
{
    reading, // progress and "Annuler"
    failure, // the reason and "Réessayer"
    summary, // the folder the flow shows
    nothing  // the demonstration: no strip at all
};
StatusContent statusContent(const MailReadModel::Phase& phase, const FlowSource& source);
// "Lecture de « <mailbox> »… <progress> %".
QString readingText(const QString& mailbox, int progress);
// "Lecture impossible : <message>".
QString readFailureText(const QString& message);
// " · lus à <clock>" after a completed read, empty otherwise.
QString doneTime(const MailReadModel::Phase& phase);
// "<folder> · <count> messages<doneTime>".
QString folderLine(const QString& mailbox, int count, const QString& doneTime);
// The unanalysed count and the failed analyses (both leave priorities unknown), or "Tous analysés"
// when neither is left, then the merge report when the last read found known messages.
QString summaryLine(const QList<WorkItem>& items, const std::optional<MergeReport>& lastMerge);
// The batch analysis line: the setup error itself, the run's progress or end (counts only: each
// failed item shows its own reason); none before a run.
std::optional<QString> analysisLine(const AnalysisModel::Phase& phase,
                                    const std::optional<QString>& setupError);
// "Analyser…" is offered while something real is pending and no run is under way.
bool offersAnalysis(int pendingCount, const AnalysisModel::Phase& phase);

// --- review sheet

// The reply type the title names: the first proposal's, else the batch's.
ReplyIntent reviewIntent(const QList<ReplyProposal>& proposals, ReplyIntent batchIntent);
QString reviewTitle(ReplyIntent intent);
// "Simulées" unless a proposal belongs to an existing real item.
bool reviewIsSimulated(const QList<ReplyProposal>& proposals, const QList<WorkItem>& items);
QString statusSymbol(ReplyProposal::Status::Kind kind);
QString statusLabel(ReplyProposal::Status::Kind kind);
// The row's name: the item's sender, or the proposal's id when the item is gone.
QString proposalName(const ReplyProposal& proposal, const QList<WorkItem>& items);
// "À compléter : [a] · [b]", empty when the text has no placeholder.
QString placeholderLine(const QString& text);
// "Valider" is offered for a proposal to review that is not stale and has no placeholder left.
bool canValidate(const ReplyProposal& proposal, bool stale);
// "Lot terminé" when nothing remains and nothing failed.
bool batchFinished(const FlowReplies::ReviewSummary& summary);
// The footer note for a real or a demonstration item.
QString reviewNote(bool isReal);

// --- analysis consent sheet

// "s" from two messages on, nothing for zero or one.
QString pluralSuffix(int count);
// "<n> message<s> non analysé<s>", with the suffix of pluralSuffix() in both places; looked up like
// the title, so that it reads in English in English.
QString consentMessages(int count);
QString consentTitle(int count);
QString consentButton(int count);
QString consentProviderNote(AIProviderKind provider);

// --- folder-reading sheet

// The symbol of a folder path: tray for an inbox, then sent, trash, junk, drafts, archive, folder.
QString folderSymbol(const QString& path);
// "inbox", "boîte de réception" or "reception", whole path, letter case aside.
bool isInboxPath(const QString& path);
// "Liste à jour · chargée en 1,5 s": one decimal, decimal comma whatever the interface language.
QString listDurationText(double seconds);
// "<account label> › <folder>".
QString choiceText(const FolderChoice& choice);
// A choice stays while an account of that name still lists its folder.
bool choiceStillListed(const FolderChoice& choice, const QList<CleanupAccount>& accounts);

} // namespace Corvelle::FlowPresentation
