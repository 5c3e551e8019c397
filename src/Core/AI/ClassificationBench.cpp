/*
 * Runs each chosen setting over the reference messages, scores the answers and predicts the cost
 * beforehand. run() lays out one empty result per setting, starts a runOne() coroutine for each
 * and hands them to supervise(), which closes the run when all have ended. Each worker writes to
 * its own entry of m_results, and since everything happens on one thread no lock is needed. The
 * coroutines hold the bench as a bare pointer, so the ticket of the run must be tested after an
 * await or a signal before that pointer is used again.
 */
#include "Core/AI/ClassificationBench.h"

#include "Core/AI/AIPricing.h"
#include "Core/AI/AnalysisEstimate.h"
#include "Core/Persistence/AnalysisCache.h"
#include "Core/Security/SecretStore.h"
#include "Core/Support/Errors.h"
#include "Core/Support/Text.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <algorithm>

namespace Corvelle {

namespace {

// Given to every row, including those without a second model.
constexpr double kEscalationThreshold = 0.6;

AnalysisConfig row(QString label, AIProviderKind provider, QString model, std::optional<QString> effort,
                   bool structured, int maxBody, std::optional<QString> escalation = std::nullopt)
{
    AnalysisConfig c;
    c.label = std::move(label);
    c.provider = provider;
    c.model = std::move(model);
    c.effort = std::move(effort);
    c.structured = structured;
    c.maxBodyCharacters = maxBody;
    c.escalationModel = std::move(escalation);
    c.escalationThreshold = kEscalationThreshold;
    return c;
}

// A tuned row: low effort, the JSON schema, bodies cut at 3000 characters.
AnalysisConfig tuned(QString label, AIProviderKind provider, QString model,
                     std::optional<QString> escalation = std::nullopt)
{
    return row(std::move(label), provider, std::move(model), QStringLiteral("low"), true, 3000,
               std::move(escalation));
}

// A result is identified by its label, so rows that share a model, such as the baseline and the
// tuned gpt-5.5, need different labels.
QList<AnalysisConfig> openAIRows()
{
    const auto openAI = AIProviderKind::openAI;
    return {
        // The baseline: no reasoning effort, no schema, long bodies.
        row(QStringLiteral("gpt-5.5 · réglage actuel (non optimisé)"), openAI, QStringLiteral("gpt-5.5"),
            std::nullopt, false, 8000),
        tuned(QStringLiteral("gpt-5.5"), openAI, QStringLiteral("gpt-5.5")),
        tuned(QStringLiteral("gpt-5.4-mini"), openAI, QStringLiteral("gpt-5.4-mini")),
        tuned(QStringLiteral("gpt-5-mini"), openAI, QStringLiteral("gpt-5-mini")),
        tuned(QStringLiteral("gpt-5.4-nano"), openAI, QStringLiteral("gpt-5.4-nano")),
        tuned(QStringLiteral("gpt-5.6-luna"), openAI, QStringLiteral("gpt-5.6-luna")),
        tuned(QStringLiteral("gpt-5.6-luna + second avis gpt-5.5"), openAI, QStringLiteral("gpt-5.6-luna"),
              QStringLiteral("gpt-5.5")),
    };
}

// The first row is the shortcut itself, so the table and the single-setting run cannot drift
// apart.
QList<AnalysisConfig> anthropicRows()
{
    const auto anthropic = AIProviderKind::anthropic;
    return {
        ClassificationBench::haikuShortcut(),
        tuned(QStringLiteral("claude-sonnet-5-5"), anthropic, QStringLiteral("claude-sonnet-5-5")),
        tuned(QStringLiteral("claude-haiku-5-5 + second avis claude-sonnet-5-5"), anthropic,
              QStringLiteral("claude-haiku-5-5"), QStringLiteral("claude-sonnet-5-5")),
    };
}

// (input tokens × input price + high output tokens × output price) / 1e6; 0 without a price.
double worstCaseCost(const QList<WorkItem>& items, AIProviderKind provider, const QString& model, int maxBody)
{
    // An unpriced model yields 0 instead of making the whole estimate unavailable. With prices 2
    // and 10, 30000 input tokens and 28 messages at 1200 output tokens cost 0.06 + 0.336 = 0.396.
    const std::optional<AIPrice> price = AIPricing::price(provider, model);
    if (!price)
        return 0;
    const AnalysisEstimate estimate = AnalysisEstimate::make(items, price, maxBody);
    return (double(estimate.inputTokens) * price->input + double(estimate.outputTokensHigh) * price->output) /
           1'000'000.0;
}

} // namespace

ClassificationBench::ClassificationBench(QObject* parent) : QObject(parent) {}

// The slot stops the run: the workers see it, and the bench gone, when they next resume.
ClassificationBench::~ClassificationBench() = default;

QList<AnalysisConfig> ClassificationBench::candidates(const std::function<bool(AIProviderKind)>& hasKey)
{
    QList<AnalysisConfig> list;
    if (hasKey(AIProviderKind::openAI))
        list += openAIRows();
    if (hasKey(AIProviderKind::anthropic))
        list += anthropicRows();
    return list;
}

AnalysisConfig ClassificationBench::haikuShortcut()
{
    return tuned(QStringLiteral("claude-haiku-5-5"), AIProviderKind::anthropic,
                 QStringLiteral("claude-haiku-5-5"));
}

// Assumes that every case gets a second opinion where one is configured: over 28 cases, one
// setting with it and one without give 56 + 28 = 84.
int ClassificationBench::maxCalls(const QList<AnalysisConfig>& configs)
{
    const int cases = int(ReferenceSet::cases().size());
    int calls = 0;
    for (const AnalysisConfig& c : configs)
        calls += c.escalationModel ? cases * 2 : cases;
    return calls;
}

double ClassificationBench::estimatedCost(const QList<AnalysisConfig>& configs)
{
    // One instant serves all items, so their dates are consistent with each other.
    const QDateTime now = QDateTime::currentDateTime();
    QList<WorkItem> items;
    for (const ReferenceCase& c : ReferenceSet::cases())
        items.append(c.item(now));

    double cost = 0;
    for (const AnalysisConfig& c : configs) {
        cost += worstCaseCost(items, c.provider, c.model, c.maxBodyCharacters);
        // The second model is priced over all cases, as if each one were escalated.
        if (c.escalationModel)
            cost += worstCaseCost(items, c.provider, *c.escalationModel, c.maxBodyCharacters);
    }
    return cost;
}

QStringList ClassificationBench::recipients(const QList<AnalysisConfig>& configs)
{
    QStringList lines;
    for (const AnalysisConfig& c : configs) {
        QString line = AIProviderKinds::displayName(c.provider) + QStringLiteral(" · ") + c.model;
        if (c.escalationModel)
            line += QStringLiteral(" (+ ") + *c.escalationModel + QLatin1Char(')');
        // Settings that differ only in effort, schema or body limit give the same line: the seven
        // OpenAI rows produce six, because gpt-5.5 appears twice without a second model.
        if (!lines.contains(line))
            lines.append(line);
    }
    // QString's operator< compares UTF-16 code units, with no locale involved.
    std::sort(lines.begin(), lines.end());
    return lines;
}

void ClassificationBench::run(const AIService& ai, QList<AnalysisConfig> configs)
{
    // A cancelled run stays in the running phase until its workers have ended, so a new run is
    // refused until then.
    if (m_phase.isRunning() || configs.isEmpty())
        return;

    const QList<ReferenceCase>& cases = ReferenceSet::cases();
    // Local to this call, which returns while the run goes on; each worker therefore receives its
    // own copy.
    const FlowAnalysisService service(ai);
    // Taken before the first signal and kept on the stack, so it can still be asked whether the
    // run is held when a receiver has destroyed the bench.
    const OperationSlot::Ticket ticket = m_run.start();

    m_results.clear();
    for (const AnalysisConfig& c : configs) {
        // The results exist before any worker starts, in the order of the settings, so a worker
        // can find its own by index.
        BenchResult r;
        r.config = c;
        m_results.append(std::move(r));
    }
    // Receivers of these signals may destroy the bench or stop the run before it starts.
    Q_EMIT resultsChanged();
    if (ticket.held())
        setPhase(Phase::running(0, int(configs.size() * cases.size())));
    // Tested again because the phase signal may have ended the bench too. A cancel() from that
    // signal leaves the ticket held: the workers still start, find the stop request and take no
    // case.
    if (!ticket.held())
        return;

    std::vector<QCoro::Task<void>> workers;
    for (int i = 0; i < configs.size(); ++i) {
        // A worker whose calls all fail before sending anything (no key) runs to its end right here.
        workers.push_back(runOne(this, ticket, i, configs.at(i), cases, service));
        if (!ticket.held())
            return; // destroyed by a receiver of its signals; the workers started see it
    }
    // The supervisor takes over the worker tasks, and its own task is not kept: it runs on from
    // the event loop.
    supervise(this, ticket, std::move(workers));
}

// Only asks the workers to stop. The phase changes later, in supervise(), once the last of them
// has ended.
void ClassificationBench::cancel()
{
    if (m_phase.isRunning())
        m_run.interrupt();
}

// The signal comes last, after the new value is stored, because a receiver may read the phase or
// destroy the bench.
void ClassificationBench::setPhase(const Phase& phase)
{
    if (m_phase == phase)
        return;
    m_phase = phase;
    Q_EMIT phaseChanged();
}

// Workers of all settings share this one counter. A case dropped by cancel() does not reach it, so
// a stopped run never gets to its total.
void ClassificationBench::caseProcessed()
{
    if (m_phase.isRunning())
        setPhase(Phase::running(m_phase.done + 1, m_phase.total));
}

// Static, with its arguments taken by value, so that nothing but `bench` can disappear while it is
// suspended. `index` stays valid throughout, because run() alone replaces the list and refuses to
// do so during a run.
QCoro::Task<void> ClassificationBench::runOne(ClassificationBench* bench, OperationSlot::Ticket run,
                                              int index, AnalysisConfig config, QList<ReferenceCase> cases,
                                              FlowAnalysisService service)
{
    const std::stop_token stop = run.token();
    QElapsedTimer clock;
    clock.start();
    QList<BenchAnalysis> analyses;
    // Whether the bench still exists and still shows this run; checked after every suspension and
    // every signal (a receiver may destroy the bench).
    auto alive = [&run] { return run.held(); };

    for (const ReferenceCase& reference : cases) {
        if (stop.stop_requested() || !alive())
            break;
        // Counted before the request so that the case shows as taken; a cancelled case is
        // subtracted again below.
        ++bench->m_results[index].total;
        Q_EMIT bench->resultsChanged();
        if (!alive())
            co_return;

        const WorkItem item = reference.item(QDateTime::currentDateTime());
        std::optional<AnalysisOutcome> outcome;
        QString failure;
        bool cancelled = false;
        // Cancellation has its own handler ahead of the general one, so a stopped case is not
        // recorded as a failure. Neither handler touches the bench, whose existence is tested only
        // afterwards.
        try {
            outcome = co_await service.analyse(item, config, stop);
        } catch (const Cancelled&) {
            cancelled = true;
        } catch (const std::exception& error) {
            failure = describe(error);
        }
        if (!alive())
            co_return;

        // Fetched anew after the suspension: the list is implicitly shared, and a write while a
        // reader holds a copy moves the entries, which would leave an older reference pointing at
        // the old ones.
        BenchResult& r = bench->m_results[index];
        if (cancelled) {
            // Stopped while the case was under way: the case is dropped as if never taken.
            --r.total;
            Q_EMIT bench->resultsChanged();
            break;
        }
        if (outcome) {
            // Only answered cases are kept for the cache check; failed ones have nothing to store.
            analyses.append({item, outcome->analysis});
            r.usages += outcome->usages;
            if (outcome->escalated)
                ++r.escalations;
            BenchResult::score(outcome->analysis, reference, r);
        } else {
            // A failed case stays in `total`, and a single one is enough to rule out an acceptable
            // verdict.
            ++r.failures;
            if (r.errors.size() < 3)
                r.errors.append(reference.id + QStringLiteral(" : ") + failure);
        }
        // Overwritten after each case, so it ends as the time up to the last processed one and
        // leaves out the cache check.
        r.duration = double(clock.nsecsElapsed()) / 1e9;
        Q_EMIT bench->resultsChanged();
        if (!alive())
            co_return;
        // This signal may also destroy the bench; the tests at the top of the loop and after it
        // cover that.
        bench->caseProcessed();
    }

    if (!alive())
        co_return;
    // Also reached after a cancel(), with the analyses obtained so far. The check works on its own
    // copy and does not need the bench while it waits.
    const std::optional<QString> verdict = co_await checkCache(analyses);
    if (!alive())
        co_return;
    // A worker without analyses gets no text, so nothing changes and no signal is sent.
    if (bench->m_results[index].cacheCheck != verdict) {
        bench->m_results[index].cacheCheck = verdict;
        Q_EMIT bench->resultsChanged();
    }
}

// The workers are already under way when they arrive here, so awaiting them in turn takes only as
// long as the slowest one.
QCoro::Task<void> ClassificationBench::supervise(ClassificationBench* bench, OperationSlot::Ticket run,
                                                 std::vector<QCoro::Task<void>> workers)
{
    // Workers catch every failure of their cases, so awaiting them never throws.
    for (QCoro::Task<void>& worker : workers)
        co_await std::move(worker);
    if (!run.held())
        co_return;
    run.finish();
    bench->setPhase(Phase::finished());
    Q_EMIT bench->runFinished();
}

QCoro::Task<std::optional<QString>> ClassificationBench::checkCache(QList<BenchAnalysis> analyses)
{
    if (analyses.isEmpty())
        co_return std::nullopt;

    // The random part keeps the checks of several settings apart, as they can overlap in time.
    const QString folder = QDir::temp().filePath(QStringLiteral("brivane-banc-") + Text::upperUuid());
    // Shared by both caches, which lets the second one read what the first one encrypted.
    const auto keys = SecretWorker::make(std::make_shared<InMemorySecretStore>());
    int restored = 0;
    // Declared outside the block, so the bytes outlast the two caches, which are destroyed before
    // their folder is removed.
    QByteArray fileBytes;
    {
        AnalysisCache first(folder, keys);
        co_await first.ready(true);
        for (const auto& [item, analysis] : analyses)
            first.store(analysis, item.contentHash, QDateTime::currentDateTime());

        // A second instance over the same folder and key reads the file as a restart would.
        AnalysisCache second(folder, keys);
        co_await second.ready();
        for (const auto& [item, analysis] : analyses) {
            // An entry counts only if it equals the analysis that was stored; finding something
            // under the hash is not enough.
            if (second.analysis(item.contentHash) == analysis)
                ++restored;
        }

        QFile file(first.filePath());
        if (file.open(QIODevice::ReadOnly))
            fileBytes = file.readAll();
    }
    QDir(folder).removeRecursively(); // a failed removal is left as it is

    const QString fileState = showsReadableSummary(fileBytes, analyses)
                                  ? QStringLiteral("TEXTE LISIBLE (anomalie)")
                                  : QStringLiteral("chiffré, aucun texte lisible");
    // The second number is the count of analyses obtained, not of reference cases: a setting
    // stopped after 12 answers that all come back reads 12/12.
    co_return QStringLiteral("Cache : ") + QString::number(restored) + QLatin1Char('/') +
        QString::number(analyses.size()) +
        QStringLiteral(" analyses relues après « relance », 0 appel ; fichier ") +
        QLocale().toString(qlonglong(fileBytes.size())) + QStringLiteral(" octets, ") + fileState +
        QLatin1Char('.');
}

bool ClassificationBench::showsReadableSummary(const QByteArray& fileBytes,
                                               const QList<BenchAnalysis>& analyses)
{
    for (const auto& pair : analyses) {
        // Lengths are in graphemes, so the cut cannot split a character before the UTF-8
        // conversion. A summary of 40 is probed by its first 16, one of 10 as a whole, and one of
        // 5 is skipped.
        const QString probe = Text::graphemePrefix(pair.second.summary, 16);
        if (Text::graphemeCount(probe) < 8)
            continue;
        // One match settles the answer for the whole file.
        if (fileBytes.contains(probe.toUtf8()))
            return true;
    }
    return false;
}

} // namespace Corvelle
