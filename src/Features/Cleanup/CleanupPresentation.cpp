/*
 * Turns the clean-up's counts, sizes, ages and run outcomes into the French wording, symbol names
 * and banners of the screen. The functions keep no state: the caller passes in the current values
 * and gets finished text back. Byte figures go through the formatter owned by CleanupModel, so the
 * same size reads the same in a header, a summary or a banner. At the end of a trash run the model
 * picks one of the three run notices by its outcome and copies the RunNotice into its own Notice.
 */
#include "Features/Cleanup/CleanupPresentation.h"

#include "Features/Cleanup/CleanupModel.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

namespace Corvelle::CleanupPresentation {

namespace {

// The French literals are themselves the lookup keys: without a matching translation under this
// context, Qt returns the literal as it stands.
QString tr(const char* text)
{
    return QCoreApplication::translate("Corvelle::CleanupPresentation", text);
}

QString bytes(qint64 count)
{
    return CleanupModel::byteFormatter().string(count);
}

QString number(qint64 n)
{
    return QString::number(n);
}

} // namespace

// Both bounds belong to the earlier stage: 15 still reads as opening, 16 to 87 as reading, 88 and
// above as sorting.
QString stageLabel(int progress)
{
    if (progress <= 15)
        return tr("Ouverture du dossier");
    if (progress <= 87)
        return tr("Lecture des messages");
    return QStringLiteral("Tri des messages");
}

QString scanningTitle(const std::optional<QString>& mailbox)
{
    return tr("Analyse de « %1 »").arg(mailbox.value_or(QString()));
}

QString percentText(int progress)
{
    return number(progress) + QStringLiteral(" %");
}

bool awaitsFirstProgress(int progress)
{
    return progress <= 0;
}

QString elapsedText(qint64 seconds)
{
    // The elapsed time comes from a clock that may be set back, and a negative remainder would
    // spoil the two-digit fields; such a value shows as 0:00.
    seconds = std::max<qint64>(0, seconds);
    const auto twoDigits = [](qint64 value) {
        return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
    };
    const QString tail = QLatin1Char(':') + twoDigits(seconds % 60);
    // Minutes are padded only behind an hour figure: 65 gives 1:05, 3599 gives 59:59 and 3725
    // gives 1:02:05.
    if (seconds < 3600)
        return QString::number(seconds / 60) + tail;
    return QString::number(seconds / 3600) + QLatin1Char(':') + twoDigits(seconds / 60 % 60) + tail;
}

QString accountLabel(const QList<CleanupAccount>& accounts, const std::optional<QString>& accountName,
                     const std::optional<QString>& mailbox)
{
    QString account;
    // No value means no account is chosen, while an empty name is a real choice, the local
    // folders. An account missing from the list leaves the part before the separator empty.
    if (accountName) {
        for (const CleanupAccount& candidate : accounts) {
            if (candidate.name == *accountName) {
                account = candidate.name.isEmpty() ? tr("Sur mon Mac") : candidate.name;
                break;
            }
        }
    }
    return account + QStringLiteral(" \u203A ") + mailbox.value_or(QString());
}

QString reclaimableLine(qint64 reclaimableBytes)
{
    return tr("%1 à examiner").arg(bytes(reclaimableBytes));
}

QString scannedLine(qint64 scannedBytes, qint64 scannedCount, const QString& accountLabel)
{
    // The three values go in with one arg() call, so a percent sign followed by a digit in an
    // account or folder name is not taken for a placeholder.
    return tr("sur %1 dans %2 messages · %3").arg(bytes(scannedBytes), number(scannedCount), accountLabel);
}

QString protectedLine(qint64 protectedCount)
{
    return tr("%1 messages exclus par les protections locales (marqués, factures, codes, documents "
              "officiels…)")
        .arg(protectedCount);
}

QString selectionSummary(qint64 count, qint64 selectedBytes)
{
    if (count <= 0)
        return tr("Aucun message sélectionné");
    const QString text = count >= 2 ? tr("%1 messages · %2") : tr("%1 message · %2");
    return text.arg(number(count), bytes(selectedBytes));
}

double runFraction(qint64 done, qint64 total)
{
    // A total of 0 gives 0 rather than a division by zero.
    return total >= 1 ? double(done) / double(total) : 0.0;
}

// Rounding can show 100 before the run ends: 399 of 400 is 99.75 and reads 100, while 1 of 8 is
// 12.5 and reads 13.
int runPercentage(qint64 done, qint64 total)
{
    // std::round takes halves away from zero.
    return int(std::round(runFraction(done, total) * 100.0));
}

QString runProgressText(qint64 done, qint64 total)
{
    return number(runPercentage(done, total)) + QStringLiteral(" % · ") + number(done) +
           QStringLiteral(" / ") + number(total);
}

QString confirmationTitle(qint64 count)
{
    const QString text =
        count >= 2 ? tr("Mettre %1 messages à la corbeille ?") : tr("Mettre %1 message à la corbeille ?");
    return text.arg(count);
}

QString confirmationMessage(qint64 selectedBytes)
{
    return tr("%1 au total. Les messages restent récupérables dans la corbeille de Mail tant qu'elle n'est "
              "pas vidée.")
        .arg(bytes(selectedBytes));
}

QString groupSymbol(CleanupKind kind)
{
    switch (kind) {
    case CleanupKind::promotions:
        return QStringLiteral("megaphone.fill");
    case CleanupKind::notifications:
        return QStringLiteral("bell.fill");
    case CleanupKind::heavy:
        return QStringLiteral("shippingbox.fill");
    case CleanupKind::duplicates:
        return QStringLiteral("doc.on.doc.fill");
    case CleanupKind::old:
        return QStringLiteral("clock.fill");
    }
    // Reached only by a value outside the listed kinds; with no default case, the compiler can
    // warn when a new kind lacks a symbol.
    return {};
}

// Sums one group on its own. A message present in two groups counts in both, unlike in the model's
// reclaimableBytes().
qint64 groupBytes(const CleanupGroup& group)
{
    qint64 total = 0;
    for (const MailboxMessage& message : group.messages)
        total += message.sizeBytes;
    return total;
}

QString groupHeaderLine(const CleanupGroup& group)
{
    return number(group.messages.size()) + QStringLiteral(" · ") + bytes(groupBytes(group));
}

QString groupSelectLabel(qint64 count, bool fullySelected)
{
    if (fullySelected)
        return tr("Tout décocher");
    return tr("Sélectionner les %1").arg(count);
}

QString expandAccessibilityLabel(CleanupKind kind, bool expanded)
{
    const QString title = CleanupKinds::title(kind);
    return expanded ? tr("Replier %1").arg(title) : tr("Voir les messages : %1").arg(title);
}

QString pagingButtonText(qint64 remaining)
{
    return tr("Afficher les 120 suivants (%1 restants)").arg(remaining);
}

QString pagingNote(qint64 count)
{
    return tr("La sélection du groupe inclut les %1 messages, y compris ceux qui restent à afficher.")
        .arg(count);
}

QString ageLabel(qint64 ageDays)
{
    // A negative age has no meaningful figure and shows a dash.
    if (ageDays < 0)
        return QStringLiteral("\u2014");
    if (ageDays == 0)
        return tr("aujourd'hui");
    if (ageDays < 60)
        return tr("%1 j").arg(ageDays);
    // Months are blocks of 30 days and years of 365, both rounded down: 60 gives 2 mois, 729 gives
    // 24 mois and 730 gives 2 ans. Years therefore start at 2, and the plural always fits.
    if (ageDays < 730)
        return tr("%1 mois").arg(ageDays / 30);
    return number(ageDays / 365) + QStringLiteral(" ans");
}

QString rowSubject(const QString& subject)
{
    return subject.isEmpty() ? tr("(sans objet)") : subject;
}

RunNotice completeRunNotice(qint64 submitted, qint64 deleted, qint64 selectedBytes)
{
    // Messages handed to Mail but not reported as moved: 10 submitted and 8 deleted leave 2, which
    // drops the size, adds the not-found sentence and marks the banner as an error.
    const qint64 missing = submitted - deleted;
    QString text;
    if (missing <= 0) {
        text = (deleted >= 2 ? tr("%1 messages mis à la corbeille (%2).")
                             : tr("%1 message mis à la corbeille (%2)."))
                   .arg(number(deleted), bytes(selectedBytes));
    } else {
        // The selection's size is not what Mail moved once some messages were not found: no figure.
        text = (deleted >= 2 ? tr("%1 messages mis à la corbeille.") : tr("%1 message mis à la corbeille."))
                   .arg(deleted);
        text += QLatin1Char(' ') + (missing == 1 ? tr("%1 introuvable : déjà déplacé ?")
                                                 : tr("%1 introuvables : déjà déplacés ?"))
                                       .arg(missing);
    }
    text += QLatin1Char(' ') + tr("L'espace est libéré quand vous videz la corbeille de Mail.");
    return {missing >= 1, text};
}

// The caller passes the run's total minus the submitted ids as notHandled, so ids submitted but
// not found appear in neither figure. The banner is always an error because the model then clears
// the results and a new scan is needed.
RunNotice stoppedRunNotice(qint64 deleted, qint64 notHandled)
{
    const QString moved =
        deleted >= 2 ? tr("%1 messages mis à la corbeille") : tr("%1 message mis à la corbeille");
    const QString left = notHandled >= 2 ? tr("%1 non traités") : tr("%1 non traité");
    const QString text = tr("Arrêt effectif après le lot en cours : %1, %2. Relancez l'analyse avant toute "
                            "nouvelle action.")
                             .arg(moved.arg(deleted), left.arg(notHandled));
    return {true, text};
}

RunNotice failedRunNotice(const QString& reason, qint64 submitted, qint64 total)
{
    const QString counts =
        (submitted >= 2 ? tr("%1 messages sur %2 traités avant l'arrêt, peut-être davantage.")
                        : tr("%1 message sur %2 traité avant l'arrêt, peut-être davantage."))
            .arg(number(submitted), number(total));
    // The reason is joined on after the counts are filled in, so a placeholder-like sequence in an
    // error text stays untouched.
    return {true, reason + QLatin1Char(' ') + counts + QLatin1Char(' ') +
                      tr("Relancez l'analyse avant toute nouvelle action.")};
}

// Serves as the reason in failedRunNotice(), which adds the counts after it; hence the full
// sentence.
QString interruptedReason()
{
    return tr("Opération interrompue.");
}

QString folderChangedSinceScan()
{
    return tr("Le compte ou le dossier choisi n'est plus celui de l'analyse. Relancez l'analyse avant toute "
              "nouvelle action.");
}

} // namespace Corvelle::CleanupPresentation
