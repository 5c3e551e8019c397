/*
 * Turns the timings and folder lists of a measurement into the French result text. report() writes
 * the lines and relies on sameResults() to choose the closing one. That comparison reduces each
 * account to a signature string and compares sets, so neither the order of accounts nor that of
 * their folders matters. The functions keep no state between calls.
 */
#include "Features/Settings/FolderTiming.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <charconv>

namespace Corvelle::FolderTiming {

QString unavailableText()
{
    return QStringLiteral("Mesure indisponible avec ce service.");
}

// Sorts a copy of the paths, so the account is left as it was. An account "A" with folders "Y" and
// "X" gives A|["X","Y"].
QString signature(const CleanupAccount& account)
{
    QStringList paths = account.mailboxes;
    std::sort(paths.begin(), paths.end());
    // A JSON list keeps every path whole, whatever characters it holds.
    return account.name + QLatin1Char('|') +
           QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(paths)).toJson(QJsonDocument::Compact));
}

// Being a set, it counts accounts with the same name and the same folders once.
QSet<QString> signatures(const QList<CleanupAccount>& accounts)
{
    QSet<QString> result;
    for (const CleanupAccount& account : accounts)
        result.insert(signature(account));
    return result;
}

// Without an old result the answer is false, even when the fresh list is empty; the test also
// keeps the dereference from running on an empty optional.
bool sameResults(const std::optional<QList<CleanupAccount>>& old, const QList<CleanupAccount>& fresh)
{
    return old && signatures(*old) == signatures(fresh);
}

QString oneDecimal(double value)
{
    // printf's "%.1f" rounding, with a full stop whatever the process's locale.
    char buffer[64];
    // to_chars writes no terminating zero, so the length must come from result.ptr. For example,
    // 12.34 gives "12.3".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

qsizetype folderCount(const QList<CleanupAccount>& accounts)
{
    qsizetype count = 0;
    for (const CleanupAccount& account : accounts)
        count += account.mailboxes.size();
    return count;
}

QString report(const Measurement& m)
{
    QStringList lines;
    // When the old method gave no list, its duration is still printed, with 0 as the folder count.
    lines.append(QStringLiteral("Ancienne méthode : ") + oneDecimal(m.oldSeconds) + QStringLiteral(" s, ") +
                 QString::number(m.old ? folderCount(*m.old) : 0) + QStringLiteral(" dossiers"));
    // A refusal ends the report at two lines, so default values of the new method are not printed
    // as measurements.
    if (m.refusal) {
        lines.append(QStringLiteral("Nouvelle méthode refusée par Mail (") + *m.refusal +
                     QStringLiteral(") : l'ancienne reste utilisée."));
        return lines.join(QLatin1Char('\n'));
    }
    lines.append(QStringLiteral("Nouvelle méthode : ") + oneDecimal(m.newSeconds) + QStringLiteral(" s, ") +
                 QString::number(folderCount(m.fresh)) + QStringLiteral(" dossiers"));
    lines.append(QStringLiteral("Lecture en bloc seule : ") + oneDecimal(m.bulkSeconds) +
                 QStringLiteral(" s ; comptes repris par l'ancienne méthode : ") +
                 (m.ambiguous.isEmpty() ? QStringLiteral("aucun") : m.ambiguous.join(QStringLiteral(", "))));
    // A gain is given only when both methods found the same folders. 12 s against 3 s gives 4.0.
    // The floor of 0.01 s prevents a division by zero: 1.5 s against 0 s gives 150.0.
    if (sameResults(m.old, m.fresh)) {
        // The old duration over the new one, whichever is faster: a figure below 1.0 says the new
        // method was slower.
        const double gain = m.oldSeconds / std::max(0.01, m.newSeconds);
        lines.append(QStringLiteral("Résultats identiques. Gain : ") + oneDecimal(gain) +
                     QStringLiteral(" fois plus rapide."));
    } else
        lines.append(
            QStringLiteral("Résultats différents : à examiner avant d'utiliser la nouvelle méthode."));
    return lines.join(QLatin1Char('\n'));
}

} // namespace Corvelle::FolderTiming
