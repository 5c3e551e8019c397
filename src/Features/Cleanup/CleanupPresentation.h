#pragma once

#include "Core/Mail/CleanupAccount.h"
#include "Core/Mail/CleanupTypes.h"

#include <QList>
#include <QString>
#include <optional>

// The texts and figures the clean-up screens show, as pure functions of the model's values, so that
// they are checked without any widget. Byte figures go through CleanupModel::byteFormatter(); literal
// texts are looked up in the translation table (context "Cleanup") except where a comment says not.
namespace Corvelle::CleanupPresentation {

// How many rows an expanded group shows at first, and how many more each paging click adds.
inline constexpr int pageSize = 120;

// --- scanning page
// "Ouverture du dossier" up to 15 %, "Lecture des messages" up to 87 %, then "Tri des messages"
// (shown as it stands, not looked up).
QString stageLabel(int progress);
// "Analyse de « <folder> »"; an empty folder without a chosen one.
QString scanningTitle(const std::optional<QString>& mailbox);
// "<p> %".
QString percentText(int progress);
// Until the scan reports its first progress the page shows that it is alive: an activity indicator and
// the time since the scan started.
bool awaitsFirstProgress(int progress);
// A duration as "m:ss", from one hour "h:mm:ss" (negative counts as 0).
QString elapsedText(qint64 seconds);

// --- results page
// The account's name, "Sur mon Mac" for the local folders, empty for a name not in `accounts`;
// then " › " and the folder path.
QString accountLabel(const QList<CleanupAccount>& accounts, const std::optional<QString>& accountName,
                     const std::optional<QString>& mailbox);
// "<reclaimable> à examiner".
QString reclaimableLine(qint64 reclaimableBytes);
// "sur <bytes> dans <n> messages · <account label>" (always plural).
QString scannedLine(qint64 scannedBytes, qint64 scannedCount, const QString& accountLabel);
// "<n> messages exclus par les protections locales (marqués, factures, codes, documents officiels…)".
QString protectedLine(qint64 protectedCount);
// "Aucun message sélectionné", or "<n> message(s) · <bytes>".
QString selectionSummary(qint64 count, qint64 selectedBytes);

// The progress of a trash run: done ÷ total (0 without ids), and that as a whole percentage, halves
// away from zero.
double runFraction(qint64 done, qint64 total);
int runPercentage(qint64 done, qint64 total);
// "<percentage> % · <done> / <total>".
QString runProgressText(qint64 done, qint64 total);

// --- trash confirmation
// "Mettre <n> message(s) à la corbeille ?".
QString confirmationTitle(qint64 count);
// "<bytes> au total. Les messages restent récupérables dans la corbeille de Mail tant qu'elle n'est
// pas vidée."
QString confirmationMessage(qint64 selectedBytes);

// --- group section and row
// The symbol name of each kind's header.
QString groupSymbol(CleanupKind kind);
// The sum of the sizes of every message of the group, shown or not.
qint64 groupBytes(const CleanupGroup& group);
// "<n> · <bytes>" for the whole group.
QString groupHeaderLine(const CleanupGroup& group);
// "Tout décocher" when the whole group is selected, else "Sélectionner les <n>".
QString groupSelectLabel(qint64 count, bool fullySelected);
// "Replier <title>" when expanded, "Voir les messages : <title>" when collapsed.
QString expandAccessibilityLabel(CleanupKind kind, bool expanded);
// "Afficher les 120 suivants (<remaining> restants)".
QString pagingButtonText(qint64 remaining);
// "La sélection du groupe inclut les <n> messages, y compris ceux qui restent à afficher."
QString pagingNote(qint64 count);
// "—" without a date (not looked up), "aujourd'hui", "<d> j", "<d ÷ 30> mois", "<d ÷ 365> ans" (the
// years form not looked up).
QString ageLabel(qint64 ageDays);
// The subject, or "(sans objet)" when it is empty.
QString rowSubject(const QString& subject);

// --- banners at the end of a trash run
struct RunNotice
{
    bool isError = false;
    QString text;
    bool operator==(const RunNotice&) const = default;
};
// Every id was handed to Mail. When Mail moved fewer than that, the banner names the missing ones and
// leaves the selection's size out: it is not what was moved.
RunNotice completeRunNotice(qint64 submitted, qint64 deleted, qint64 selectedBytes);
// The user stopped the run between two batches.
RunNotice stoppedRunNotice(qint64 deleted, qint64 notHandled);
// A batch failed (`reason` is the failure's description) or the run was interrupted.
RunNotice failedRunNotice(const QString& reason, qint64 submitted, qint64 total);
// "Opération interrompue."
QString interruptedReason();
// The refusal of a run whose chosen account or folder is no longer the scanned one.
QString folderChangedSinceScan();

} // namespace Corvelle::CleanupPresentation
