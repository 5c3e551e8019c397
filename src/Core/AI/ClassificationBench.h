#pragma once

#include "Core/AI/AIProviderKind.h"
#include "Core/AI/AIService.h"
#include "Core/AI/BenchResult.h"
#include "Core/AI/FlowAnalysis.h"
#include "Core/AI/FlowAnalysisService.h"
#include "Core/AI/ReferenceSet.h"
#include "Core/Models/WorkItem.h"
#include "Core/Support/OperationSlot.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QStringList>
#include <functional>
#include <optional>
#include <stop_token>
#include <utility>
#include <vector>

namespace Corvelle {

// A work item of the reference set with the analysis the run obtained for it.
using BenchAnalysis = std::pair<WorkItem, FlowAnalysis>;

// Measures how well analysis settings triage the reference set: for each setting it runs the real
// triage analysis on every reference case, scores the answers, and checks that the encrypted cache
// gives them back after a restart without readable text on disk. Only the fictional reference
// messages are ever sent.
//
// Threading and lifetime: GUI thread only. One run at a time; `run()` returns at once and the run goes
// on from the event loop: one worker per setting, all started together, each taking its cases one
// after the other (so at most one analysis per setting is in flight), and a supervisor that waits for
// every worker and then sets the phase to finished. The bench may be destroyed during a run: that
// stops it, and nothing of the run touches the bench afterwards.
//
// Stopping (`cancel()`): no worker takes another case; the request under way is aborted and its case
// is dropped as if it had never been taken (it counts neither in `total` nor as a failure), so a
// stopped setting always ends below the reference count and gets no verdict. Results recorded so far
// stay, each stopped setting gets its cache check over the analyses it obtained, and the phase becomes
// finished once every worker has ended.
class ClassificationBench final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Corvelle::ClassificationBench::Phase phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(QList<Corvelle::BenchResult> results READ results NOTIFY resultsChanged)

public:
    struct Phase
    {
        enum class State
        {
            idle,
            running,
            finished
        };
        State state = State::idle;
        int done = 0;  // cases processed so far, answered or failed (running only)
        int total = 0; // settings × reference cases (running only)

        static Phase idle() { return {}; }
        static Phase running(int done, int total) { return {State::running, done, total}; }
        static Phase finished() { return {State::finished, 0, 0}; }
        bool isRunning() const { return state == State::running; }

        bool operator==(const Phase&) const = default;
    };

    explicit ClassificationBench(QObject* parent = nullptr);
    // Stops a run under way.
    ~ClassificationBench() override;

    // The candidate settings in table order: the seven OpenAI rows when `hasKey(openAI)`, then the
    // three Anthropic rows when `hasKey(anthropic)`; the test is asked in that order.
    static QList<AnalysisConfig> candidates(const std::function<bool(AIProviderKind)>& hasKey);
    // The single-setting shortcut: the production setting of claude-haiku-5-5 (the first Anthropic row).
    static AnalysisConfig haikuShortcut();
    // The most model calls a run can make: 28 per setting, 56 with a second opinion.
    static int maxCalls(const QList<AnalysisConfig>& configs);
    // The worst-case cost of a run in dollars: every case at the high output estimate with each
    // setting's model, plus the same with its second-opinion model; an unpriced model adds nothing.
    static double estimatedCost(const QList<AnalysisConfig>& configs);
    // Who receives the messages: "<provider> · <model>[ (+ <second model>)]", each once, in plain
    // code-unit order.
    static QStringList recipients(const QList<AnalysisConfig>& configs);

    // Starts a run of `configs` over the reference set with the models and keys of `ai`; returns at
    // once. Does nothing while a run is under way or for an empty list. Replaces `results`.
    void run(const AIService& ai, QList<AnalysisConfig> configs);
    // Stops the run under way (see above); nothing when idle or finished.
    void cancel();

    const Phase& phase() const { return m_phase; }
    const QList<BenchResult>& results() const { return m_results; }

    // The cache check of one setting's analyses: stores them in a new encrypted cache in a fresh
    // temporary folder "brivane-banc-<UUID>" with an in-memory key (reached through a key-store worker
    // of its own, as every key is), reads them back through a second cache (a restart), probes the file
    // for summary text, removes the folder. None for none.
    static QCoro::Task<std::optional<QString>> checkCache(QList<BenchAnalysis> analyses);
    // The probe: whether the first 16 characters of a summary (summaries under 8 characters are
    // skipped) appear as UTF-8 in `fileBytes`.
    static bool showsReadableSummary(const QByteArray& fileBytes, const QList<BenchAnalysis>& analyses);

Q_SIGNALS:
    void phaseChanged();
    // Also on every change inside one result.
    void resultsChanged();
    // Once per run, when the phase has become finished.
    void runFinished();

private:
    // The bench is reached only while `run` is held: held tickets mean a live bench.
    static QCoro::Task<void> runOne(ClassificationBench* bench, OperationSlot::Ticket run, int index,
                                    AnalysisConfig config, QList<ReferenceCase> cases,
                                    FlowAnalysisService service);
    static QCoro::Task<void> supervise(ClassificationBench* bench, OperationSlot::Ticket run,
                                       std::vector<QCoro::Task<void>> workers);

    void setPhase(const Phase& phase);
    void caseProcessed();

    Phase m_phase;
    QList<BenchResult> m_results;
    // The run under way: cancel() interrupts it (its workers wind down and it still finishes), the
    // bench's end stops it.
    OperationSlot m_run;
};

} // namespace Corvelle
