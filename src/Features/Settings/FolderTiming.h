#pragma once

#include "Core/Mail/CleanupAccount.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

// The folder-listing timing of the Mail test tool: the three listings' outcomes turned into the
// result text, as pure functions. The text is a measurement, shown verbatim.
namespace Corvelle::FolderTiming {

struct Measurement
{
    double oldSeconds = 0;
    std::optional<QList<CleanupAccount>> old; // none: the old method failed
    // The description of the failure of the bulk listing or of the new method; the rest is then unused.
    std::optional<QString> refusal;
    double bulkSeconds = 0;
    double newSeconds = 0;
    QList<CleanupAccount> fresh;
    QStringList ambiguous; // the accounts the new method re-read with the old one
};

// "Mesure indisponible avec ce service."
QString unavailableText();
// Two to four lines joined by line feeds, no line feed at the end.
QString report(const Measurement& measurement);

// One account as the comparison sees it: its name, "|", its folder paths in ascending text order.
QString signature(const CleanupAccount& account);
QSet<QString> signatures(const QList<CleanupAccount>& accounts);
// The old and new results are the same: an old result exists and their sets of signatures are equal.
bool sameResults(const std::optional<QList<CleanupAccount>>& old, const QList<CleanupAccount>& fresh);
// Seconds (or a ratio) with one decimal and a full stop, whatever the locale.
QString oneDecimal(double value);
// Every folder path of every account.
qsizetype folderCount(const QList<CleanupAccount>& accounts);

} // namespace Corvelle::FolderTiming
