#pragma once

#include "Core/AI/AnalysisEstimate.h"
#include "Core/AI/FlowAnalysis.h"
#include "Core/AI/ModelUsage.h"
#include "Core/Models/WorkItem.h"
#include "Core/Support/OperationSlot.h"
#include "Features/Flow/FlowContext.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

namespace Corvelle {

class FlowAnalysisService;

// The batch AI triage analysis of the flow's real messages: restores what the analysis cache already
// holds, checks the set-up (a model for the classification task, a key for its provider, room under
// the daily limit) and builds the consent request; once the user consents, sends the messages to the
// triage analysis three at a time, writes each result into the analysis cache and into its work item,
// and reports progress and final counts. Demonstration items are never sent.
//
// Threading: the model and everything it starts live on the main thread; no call blocks on the network.
//
// Lifetime: operations take the application state's FlowContext and keep a copy of it. The check of
// the set-up and the run are the operations of two slots; each checks, after every suspension, that
// the state (`FlowContext::isAlive`) still exists and that its ticket still holds, and touches nothing
// once either is gone. Destroying the model stops both: the calls in flight are aborted and their
// results dropped.
//
// Daily limit: every message handed to the analysis counts one unit for the day, at the moment it is
// sent, whatever comes of the call (success, failure or stop), and only once; the unit is given back
// when the call failed before any request reached the provider (no connection, unknown host, no
// key: AIError::reachedProvider()). Cached analyses cost nothing. The limit itself is tested only by
// prepare().
//
// Stopping: cancel() aborts the calls in flight and starts no further batch. A stop is not a failure:
// the run ends `cancelled` with the number of messages analysed, the stopped calls leave their items
// as they were and count neither as analysed nor as failed.
class AnalysisModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int fromCache READ fromCache NOTIFY fromCacheChanged)
    Q_PROPERTY(int escalations READ escalations NOTIFY escalationsChanged)

public:
    // Where the batch stands.
    class Phase
    {
    public:
        enum class Kind
        {
            idle,      // no run since launch
            running,   // done of total calls taken into account
            finished,  // every batch went through: analysed written, failed not written
            cancelled, // stopped: analysed written before the stop
        };

        Phase() = default;
        static Phase running(int done, int total) { return Phase(Kind::running, done, total, 0, 0); }
        static Phase finished(int analysed, int failed)
        {
            return Phase(Kind::finished, 0, 0, analysed, failed);
        }
        static Phase cancelled(int analysed) { return Phase(Kind::cancelled, 0, 0, analysed, 0); }

        Kind kind() const { return m_kind; }
        bool isRunning() const { return m_kind == Kind::running; }
        int done() const { return m_done; }
        int total() const { return m_total; }
        int analysed() const { return m_analysed; }
        int failed() const { return m_failed; }

        bool operator==(const Phase&) const = default;

    private:
        Phase(Kind kind, int done, int total, int analysed, int failed)
            : m_kind(kind), m_done(done), m_total(total), m_analysed(analysed), m_failed(failed)
        {
        }

        Kind m_kind = Kind::idle;
        int m_done = 0;
        int m_total = 0;
        int m_analysed = 0;
        int m_failed = 0;
    };

    // The batch waiting for the user's consent. The consent sheet shows the number of `ids`, the
    // provider of `config` and the data sent (dataSentLabel()), and `limitNote` when there is one.
    struct Request
    {
        QUuid id;        // fresh for every request built
        QStringList ids; // work-item ids in the flow's order
        AnalysisConfig config;
        AnalysisEstimate estimate;
        std::optional<QString> limitNote; // set when the daily limit cut the batch short

        bool operator==(const Request&) const = default;
    };

    // Calls in flight at most.
    static constexpr int batchSize = 3;

    // Idle, no request, no error, no usage, counters at zero. `clock` gives the time of the daily
    // count and of the run's duration; the system clock without one.
    explicit AnalysisModel(std::function<QDateTime()> clock = {}, QObject* parent = nullptr);
    ~AnalysisModel() override;

    // --- observed state (each signal only on a real change)
    const Phase& phase() const { return m_phase; }
    const std::optional<Request>& request() const { return m_request; }
    // The consent sheet clears the request when the user declines.
    void setRequest(std::optional<Request> request);
    const std::optional<QString>& setupError() const { return m_setupError; }
    // Tokens spent by the current or last run, one entry per provider and model, first answer first.
    const QList<ModelUsage>& usages() const { return m_usages; }
    // Analyses restored from the cache by the last prepare().
    int fromCache() const { return m_fromCache; }
    // Analyses of the current or last run that took a second opinion.
    int escalations() const { return m_escalations; }
    // Seconds of the last ended run.
    std::optional<double> lastDuration() const { return m_lastDuration; }

    // --- operations (main thread)
    // Restores cached analyses (counted in fromCache), then sets either `request` or `setupError`;
    // with nothing left to analyse, neither. A failed check leaves `request` as it was. Returns at
    // once: the key is looked up on the key store's own thread, within its time limit, and the
    // answer applied when it comes; a key-store failure is
    // the setup error, in the key store's words. A later prepare() replaces one still waiting.
    void prepare(const FlowContext& ctx);
    // Starts running `request` unless a run is under way (then nothing changes, the request stays);
    // returns at once. Taken by value: the consent sheet hands over the model's own request, which
    // the start clears.
    void start(const FlowContext& ctx, Request request);
    // Stops the running run; nothing when none runs. The phase changes when the run has ended.
    void cancel();

    // The real items not analysed yet (never analysed, or failed), in the flow's order.
    static QList<WorkItem> pending(const FlowModel& flow);
    // How many there are, without copying them (the status bar asks on every change of the flow).
    static qsizetype pendingCount(const FlowModel& flow);
    // The production settings of the classification task; none when no model is chosen.
    static std::optional<AnalysisConfig> config(const FlowContext& ctx);
    // Writes the cached analyses into the pending items; returns how many were written. Costs nothing
    // against the daily limit.
    static int applyCached(const FlowContext& ctx);

    // The consent sheet's "Données" row.
    static QString dataSentLabel();

Q_SIGNALS:
    void phaseChanged();
    void requestChanged();
    void setupErrorChanged();
    void usagesChanged();
    void fromCacheChanged();
    void escalationsChanged();
    void lastDurationChanged();

private:
    struct Run;

    void setPhase(Phase phase);
    void setSetupError(std::optional<QString> error);
    void setUsages(QList<ModelUsage> usages);
    void setFromCache(int count);
    void setEscalations(int count);
    void setLastDuration(std::optional<double> seconds);
    void add(const QList<ModelUsage>& usages);
    QDateTime now() const;

    QCoro::Task<void> checkSetUp(FlowContext ctx, OperationSlot::Ticket ticket);
    QCoro::Task<void> runBatches(FlowContext ctx, std::shared_ptr<Run> run, OperationSlot::Ticket ticket);
    QCoro::Task<std::optional<bool>> analyseOne(FlowContext ctx, std::shared_ptr<Run> run, WorkItem item,
                                                QDateTime sentAt, OperationSlot::Ticket ticket);

    Phase m_phase;
    std::optional<Request> m_request;
    std::optional<QString> m_setupError;
    QList<ModelUsage> m_usages;
    int m_fromCache = 0;
    int m_escalations = 0;
    std::optional<double> m_lastDuration;
    std::function<QDateTime()> m_clock;
    // The check of the last prepare(): an earlier one still waiting on the key store is dropped.
    OperationSlot m_preparation;
    // The run; cancel() interrupts it (its calls are aborted, it still reports how far it got).
    OperationSlot m_running;
};

} // namespace Corvelle
