/*
 * Turns the figures of the last analysis, the cache and the benchmark into finished texts and
 * tones, ready to be laid out. Costs and durations share one French number format through
 * dollars() and seconds(), while token counts follow the default locale. benchStage() holds the
 * one rule that is not a text: which of four states the benchmark section is in. The functions
 * keep no state between calls, so a caller asks again whenever its figures change.
 */
#include "Features/Settings/AdminPresentation.h"

#include "Core/AI/AIProviderKind.h"
#include "Core/AI/AnalysisEstimate.h"
#include "Core/AI/ClassificationBench.h"
#include "Core/AI/ReferenceSet.h"
#include "Core/Models/PriorityLevel.h"
#include "Core/Models/WorkItemVocabulary.h"

#include <QCoreApplication>
#include <QLocale>

namespace Corvelle::AdminPresentation {

namespace {

// Free functions have no QObject::tr(), so the context is spelled out. Translations are found
// under this exact string, and a text without one comes back as written.
QString tr(const char* text)
{
    return QCoreApplication::translate("Corvelle::AdminPresentation", text);
}

// French (France) digits: the group separator is the narrow no-break space whatever the locale data
// of this Qt build says (older tables give U+00A0).
QString frenchNumber(double value, int decimals)
{
    static const QLocale french(QLocale::French, QLocale::France);
    // The 'f' format keeps trailing zeros: 1234.5 with 2 decimals gives 1 234,50.
    QString text = french.toString(value, 'f', decimals);
    const QString group = french.groupSeparator();
    if (group != QStringLiteral("\u202F"))
        text.replace(group, QStringLiteral("\u202F"));
    return text;
}

} // namespace

QString dollars(std::optional<double> value)
{
    if (!value)
        return tr("tarif inconnu");
    // The limit is tested before rounding: 0.1 gives 0,10 $, while 0.09996 is still below it and
    // gives 0,1000 $.
    const int decimals = *value < 0.1 ? 4 : 2;
    return frenchNumber(*value, decimals) + QStringLiteral(" $");
}

QString seconds(double value)
{
    return frenchNumber(value, 1) + QStringLiteral(" s");
}

QString tokens(qint64 count)
{
    // QLocale() is the application's default locale, so the grouping here can differ from that of
    // the dollars on the same page.
    return QLocale().toString(count);
}

QList<Row> costRows(const QList<ModelUsage>& usages, int escalations, std::optional<double> lastDuration)
{
    QList<Row> rows;
    // Returns before the total rows are added: the page takes an empty list as the sign to show
    // noAnalysisLine().
    if (usages.isEmpty())
        return rows;
    for (const ModelUsage& usage : usages) {
        // Both values go in with one arg() call, so a percent sign and digit inside a model id is
        // not taken for a placeholder.
        rows.append({tr("%1 · %2").arg(AIProviderKinds::displayName(usage.provider), usage.model),
                     tr("%1 jetons entrée · %2 sortie").arg(tokens(usage.input), tokens(usage.output))});
    }
    rows.append({tr("Coût réel"), dollars(AnalysisEstimate::cost(usages))});
    rows.append({tr("Seconds avis"), QString::number(escalations)});
    if (lastDuration)
        rows.append({tr("Durée"), seconds(*lastDuration)});
    return rows;
}

QString noAnalysisLine()
{
    return tr("Aucune analyse depuis le lancement.");
}

Row fromCacheRow(int fromCache)
{
    return {tr("Repris du cache (dernière préparation)"), QString::number(fromCache)};
}

Row analysesTodayRow(int today, int dailyLimit)
{
    return {tr("Analyses aujourd'hui"), tr("%1 / %2").arg(today).arg(dailyLimit)};
}

BenchStage benchStage(bool hasCandidates, bool running, bool confirming)
{
    // Comes first, so it wins even during a run: AdminModel has no candidates until the keys are
    // read, and a page opened meanwhile starts here.
    if (!hasCandidates)
        return BenchStage::noKey;
    // Tested before confirming because both hold for a moment: AdminModel::confirm() starts the
    // run while the settings are still pending.
    if (running)
        return BenchStage::running;
    if (confirming)
        return BenchStage::confirming;
    return BenchStage::ready;
}

QString noKeyLine()
{
    return tr("Aucune clé IA enregistrée.");
}

QString shortcutTitle()
{
    return tr("Tester Claude Haiku 5.5 seul…");
}

QString fullBenchTitle(int settings)
{
    return tr("Banc complet (%1 réglages)…").arg(settings);
}

QString progressText(int done, int total)
{
    return tr("%1 / %2").arg(done).arg(total);
}

QString stopTitle()
{
    return tr("Arrêter");
}

QString footer()
{
    // The figures are part of the text and do not follow ReferenceSet, unlike the message count in
    // confirmation().
    return tr("Jeu de référence entièrement fictif (28 messages, dont 8 cas difficiles). « Acceptable » : "
              "aucune urgence manquée, aucune fausse alerte critique, au moins 90 % de priorités justes, "
              "aucun échec.");
}

Confirmation confirmation(const QList<AnalysisConfig>& pending)
{
    // Computed once for both the calls row and the send button, so the two show the same number.
    const int calls = ClassificationBench::maxCalls(pending);
    Confirmation c;
    c.title = tr("Confirmer l'envoi");
    c.callsLabel = tr("Appels");
    c.calls = tr("%1 au plus (un par message et par réglage)").arg(calls);
    c.recipientsLabel = tr("Destinataire");
    c.recipients = ClassificationBench::recipients(pending).join(QLatin1Char('\n'));
    c.dataLabel = tr("Données");
    c.data =
        tr("%1 messages entièrement fictifs : expéditeur fictif, objet, texte (3 000 caractères au plus, "
           "début et fin)")
            .arg(ReferenceSet::cases().size());
    c.costLabel = tr("Coût maximal prévu");
    c.cost = dollars(ClassificationBench::estimatedCost(pending));
    c.note = tr("Aucun message réel, aucun e-mail modifié ou envoyé.");
    c.cancelTitle = tr("Annuler");
    c.sendTitle = tr("Envoyer %1 appels").arg(calls);
    return c;
}

ResultBlock resultBlock(const BenchResult& result)
{
    ResultBlock block;
    block.label = result.config.label;
    // Without a verdict the block keeps its defaults: no verdict text and the primary tone.
    if (const std::optional<BenchVerdict> verdict = result.verdict()) {
        block.verdict = benchVerdictLabel(*verdict);
        block.verdictTone = *verdict == BenchVerdict::acceptable ? Tone::positive : Tone::warning;
    }
    // The total fills two places, since categories and priorities are counted over the same
    // messages: 26 and 25 right out of 28 read 26/28 and 25/28.
    block.counters =
        tr("Catégorie %1/%2 · priorité %3/%4 · urgences %5/%6 · fausses alertes %7 · échecs %8 · "
           "seconds avis %9")
            .arg(QString::number(result.natureOK), QString::number(result.total),
                 QString::number(result.levelOK), QString::number(result.total),
                 QString::number(result.urgentFound), QString::number(result.urgentExpected),
                 QString::number(result.falseAlarms), QString::number(result.failures),
                 QString::number(result.escalations));
    block.costs =
        tr("Coût réel %1 · %2 pour 1 000 messages · %3 au total")
            .arg(dollars(result.realCost()), dollars(result.costPerThousand()), seconds(result.duration));
    block.cacheCheck = result.cacheCheck;
    // An empty list leaves the optional unset, so no heading appears with nothing after it.
    if (!result.missedUrgent.isEmpty())
        block.missedUrgent = tr("Urgences manquées : %1").arg(result.missedUrgent.join(QStringLiteral(", ")));
    block.errors = result.errors;
    for (const CaseOutcome& outcome : result.cases) {
        CaseLine line;
        line.id = outcome.id;
        line.subject = outcome.subject;
        line.nature = MailNatures::label(outcome.nature);
        // Category and priority are coloured apart, so a case can have one in the warning tone and
        // the other not.
        line.natureTone = outcome.natureOK ? Tone::primary : Tone::warning;
        line.level = PriorityLevels::label(outcome.level);
        line.levelTone = outcome.levelOK ? Tone::primary : Tone::warning;
        line.note = outcome.note;
        block.cases.append(std::move(line));
    }
    return block;
}

} // namespace Corvelle::AdminPresentation
