#pragma once

#include "Core/AI/BenchResult.h"
#include "Core/AI/FlowAnalysis.h"
#include "Core/AI/ModelUsage.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace Corvelle::AdminPresentation {

// Every text and rule of the administration page, as pure functions; the page only lays them out.
// Texts are looked up in the translation table when built; model ids, labels, bench texts and
// recipients are shown as they are.

// --- formats

// Dollars, always in French (France) number conventions whatever the interface language: decimal
// comma, thousands grouped with a narrow no-break space (U+202F), 4 decimals below 0.1 and 2 from
// 0.1 up, then " $". No value: "tarif inconnu".
QString dollars(std::optional<double> value);
// Seconds, French (France) conventions, exactly one decimal, then " s".
QString seconds(double value);
// A token count with the grouping of the user's current locale.
QString tokens(qint64 count);

// --- section 1: costs of the last analysis

struct Row
{
    QString label;
    QString value;

    bool operator==(const Row&) const = default;
};

// What the last batch analysis spent, rows from top to bottom: one per usage ("<provider> · <model>"
// with "<input> jetons entrée · <output> sortie"), "Coût réel", "Seconds avis", and "Durée" once the
// batch has ended. Empty when no analysis answered since launch (the page shows noAnalysisLine()).
QList<Row> costRows(const QList<ModelUsage>& usages, int escalations, std::optional<double> lastDuration);
QString noAnalysisLine();
Row fromCacheRow(int fromCache);
Row analysesTodayRow(int today, int dailyLimit);

// --- section 3: the benchmark

// What the benchmark section shows above its results: the first that holds of no key, running,
// confirming, ready.
enum class BenchStage
{
    noKey,
    running,
    confirming,
    ready,
};
BenchStage benchStage(bool hasCandidates, bool running, bool confirming);

QString noKeyLine();
QString shortcutTitle();
QString fullBenchTitle(int settings);
QString progressText(int done, int total);
QString stopTitle();
QString footer();

// The confirmation panel of the settings waiting to be sent.
struct Confirmation
{
    QString title;
    QString callsLabel;
    QString calls;
    QString recipientsLabel;
    QString recipients; // one per line
    QString dataLabel;
    QString data;
    QString costLabel;
    QString cost;
    QString note;
    QString cancelTitle;
    QString sendTitle;

    bool operator==(const Confirmation&) const = default;
};
Confirmation confirmation(const QList<AnalysisConfig>& pending);

// How a text of a result block is coloured, mapped to colours by the page.
enum class Tone
{
    primary,
    secondary,
    positive, // green
    warning,  // orange
    error,    // red
};

struct CaseLine
{
    QString id;
    QString subject;
    QString nature;
    Tone natureTone = Tone::primary;
    QString level;
    Tone levelTone = Tone::primary;
    QString note; // empty: none shown

    bool operator==(const CaseLine&) const = default;
};

// One tested setting's block.
struct ResultBlock
{
    QString label;
    std::optional<QString> verdict; // only once every reference message was taken
    Tone verdictTone = Tone::primary;
    QString counters;
    QString costs;
    std::optional<QString> cacheCheck;
    std::optional<QString> missedUrgent;
    QStringList errors;
    QList<CaseLine> cases;

    bool operator==(const ResultBlock&) const = default;
};
ResultBlock resultBlock(const BenchResult& result);

} // namespace Corvelle::AdminPresentation
