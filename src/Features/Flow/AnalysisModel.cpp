#include "Features/Flow/AnalysisModel.h"

#include "Core/AI/AIError.h"
#include "Core/AI/AIPricing.h"
#include "Core/AI/AIService.h"
#include "Core/AI/FlowAnalysisService.h"
#include "Core/Persistence/AISettingsStore.h"
#include "Core/Persistence/AnalysisCache.h"
#include "Core/Persistence/PreferencesStore.h"
#include "Core/Support/Errors.h"
#include "Features/Flow/CachedAnalyses.h"
#include "Features/Flow/FlowModel.h"

#include <QCoroTimer>
#include <algorithm>
#include <chrono>
#include <iterator>
#include <vector>

namespace Corvelle {

namespace {

constexpr int kMaxBodyCharacters = 3000;
constexpr double kEscalationThreshold = 0.6;

} // namespace

// One run of a request. Shared by the run's coroutine and its calls so that they outlive the model.
struct AnalysisModel::Run
{
    AnalysisModel::Request request;
    FlowAnalysisService service;
    QDateTime startedAt;
};

AnalysisModel::AnalysisModel(std::function<QDateTime()> clock, QObject* parent)
    : QObject(parent), m_clock(std::move(clock))
{
}

// The slots stop their operations: the calls in flight are aborted, and their coroutines find their
// tickets no longer held and drop their results.
AnalysisModel::~AnalysisModel() = default;

// --- observed state

void AnalysisModel::setPhase(Phase phase)
{
    if (m_phase == phase)
        return;
    m_phase = phase;
    Q_EMIT phaseChanged();
}

void AnalysisModel::setRequest(std::optional<Request> request)
{
    if (m_request == request)
        return;
    m_request = std::move(request);
    Q_EMIT requestChanged();
}

void AnalysisModel::setSetupError(std::optional<QString> error)
{
    if (m_setupError == error)
        return;
    m_setupError = std::move(error);
    Q_EMIT setupErrorChanged();
}

void AnalysisModel::setUsages(QList<ModelUsage> usages)
{
    if (m_usages == usages)
        return;
    m_usages = std::move(usages);
    Q_EMIT usagesChanged();
}

void AnalysisModel::setFromCache(int count)
{
    if (m_fromCache == count)
        return;
    m_fromCache = count;
    Q_EMIT fromCacheChanged();
}

void AnalysisModel::setEscalations(int count)
{
    if (m_escalations == count)
        return;
    m_escalations = count;
    Q_EMIT escalationsChanged();
}

void AnalysisModel::setLastDuration(std::optional<double> seconds)
{
    if (m_lastDuration == seconds)
        return;
    m_lastDuration = seconds;
    Q_EMIT lastDurationChanged();
}

void AnalysisModel::add(const QList<ModelUsage>& usages)
{
    QList<ModelUsage> next = m_usages;
    for (const ModelUsage& usage : usages) {
        const auto it = std::find_if(next.begin(), next.end(), [&usage](const ModelUsage& entry) {
            return entry.provider == usage.provider && entry.model == usage.model;
        });
        if (it == next.end()) {
            next.append(usage);
        } else {
            it->input += usage.input;
            it->output += usage.output;
        }
    }
    setUsages(std::move(next));
}

QDateTime AnalysisModel::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

QString AnalysisModel::dataSentLabel()
{
    // A long body goes out as its beginning and its end (FlowAnalysisService), so the line says the
    // text is shortened rather than that only its beginning leaves.
    return tr("Expéditeur (nom et adresse), objet et texte de chaque message, abrégé s'il est long");
}

// --- static helpers

namespace {

bool isPending(const WorkItem& item)
{
    return item.isReal && !item.processing.isAnalysed();
}

} // namespace

QList<WorkItem> AnalysisModel::pending(const FlowModel& flow)
{
    QList<WorkItem> out;
    std::copy_if(flow.items().begin(), flow.items().end(), std::back_inserter(out), isPending);
    return out;
}

qsizetype AnalysisModel::pendingCount(const FlowModel& flow)
{
    return std::count_if(flow.items().begin(), flow.items().end(), isPending);
}

std::optional<AnalysisConfig> AnalysisModel::config(const FlowContext& ctx)
{
    const std::optional<AISettingsStore::TaskModel> chosen =
        ctx.preferences->ai()->chosen(AISettingsStore::Task::classification);
    if (!chosen)
        return std::nullopt;
    AnalysisConfig c;
    c.label = chosen->model;
    c.provider = chosen->provider;
    c.model = chosen->model;
    c.effort = QStringLiteral("low");
    c.structured = true;
    c.maxBodyCharacters = kMaxBodyCharacters;
    c.escalationModel = std::nullopt;
    c.escalationThreshold = kEscalationThreshold;
    return c;
}

int AnalysisModel::applyCached(const FlowContext& ctx)
{
    return applyCachedAnalyses(*ctx.flowModel, *ctx.analysisCache);
}

// --- operations

void AnalysisModel::prepare(const FlowContext& ctx)
{
    setSetupError(std::nullopt);
    // The coroutine frame keeps itself alive until it ends (a discarded task is detached).
    checkSetUp(ctx, m_preparation.start());
}

QCoro::Task<void> AnalysisModel::checkSetUp(FlowContext ctx, OperationSlot::Ticket ticket)
{
    // A later preparation replaces this one; its answers are dropped.
    const auto current = [&] { return ticket.current() && ctx.isAlive(); };
    // The cache's key, from the key store's thread too.
    co_await ctx.analysisCache->ready();
    if (!current())
        co_return;
    setFromCache(applyCached(ctx));

    if (pendingCount(*ctx.flowModel) == 0)
        co_return;

    const std::optional<AnalysisConfig> settings = config(ctx);
    if (!settings) {
        setSetupError(tr("Aucun modèle choisi pour l'analyse. Paramètres › IA."));
        co_return;
    }
    // The key store is asked on its own thread; a failure is said as the key store says it, before
    // any vendor is asked.
    bool hasKey = false;
    std::optional<QString> keyStoreFailure;
    try {
        hasKey = co_await ctx.ai->hasKeyAsync(settings->provider);
    } catch (const std::exception& error) {
        keyStoreFailure = describe(error);
    }
    if (!current())
        co_return;
    if (keyStoreFailure) {
        setSetupError(*keyStoreFailure);
        co_return;
    }
    if (!hasKey) {
        setSetupError(tr("Aucune clé %1 enregistrée. Paramètres › IA.")
                          .arg(AIProviderKinds::displayName(settings->provider)));
        co_return;
    }
    // The flow as it stands once the key store answered.
    const QList<WorkItem> items = pending(*ctx.flowModel);
    if (items.isEmpty())
        co_return;

    const int limit = ctx.preferences->analysisDailyLimit();
    const qint64 quota = qint64(limit) - ctx.preferences->analysesToday(now());
    if (quota <= 0) {
        setSetupError(tr("Limite du jour atteinte (%1 messages analysés). L'analyse reprendra demain ; "
                         "la limite se règle dans Paramètres › Général.")
                          .arg(limit));
        co_return;
    }

    const QList<WorkItem> taken = items.mid(0, qsizetype(std::min<qint64>(quota, items.size())));
    std::optional<QString> note;
    if (taken.size() < items.size()) {
        note = tr("Limite du jour : %1 messages analysés maintenant sur %2. Le reste demain, ou après "
                  "relèvement de la limite (Paramètres › Général).")
                   .arg(taken.size())
                   .arg(items.size());
    }

    Request request;
    request.id = QUuid::createUuid();
    for (const WorkItem& item : taken)
        request.ids.append(item.id);
    request.config = *settings;
    request.estimate = AnalysisEstimate::make(taken, AIPricing::price(settings->provider, settings->model),
                                              settings->maxBodyCharacters);
    request.limitNote = note;
    setRequest(std::move(request));
}

void AnalysisModel::start(const FlowContext& ctx, Request request)
{
    if (m_phase.isRunning())
        return;
    setRequest(std::nullopt);
    setUsages({});
    setEscalations(0);

    const int total = int(request.ids.size());
    auto run = std::make_shared<Run>(Run{std::move(request), FlowAnalysisService(*ctx.ai), now()});
    setPhase(Phase::running(0, total));
    // The coroutine frame keeps itself alive until it ends (a discarded task is detached).
    runBatches(ctx, std::move(run), m_running.start());
}

void AnalysisModel::cancel()
{
    if (!m_phase.isRunning() || !m_running.running())
        return;
    // The run winds down and reports how far it got. The transports abort from the event loop (see
    // Cancellation.h): nothing resumes in here.
    m_running.interrupt();
}

// --- the run

QCoro::Task<void> AnalysisModel::runBatches(FlowContext ctx, std::shared_ptr<Run> run,
                                            OperationSlot::Ticket ticket)
{
    // The run begins from the event loop, as a task of its own: start() returns before any call.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    // Still the model's run, also once cancel() asked it to wind down: it then reports how far it got.
    const auto current = [&] { return ticket.held() && ctx.isAlive(); };
    const std::stop_token stop = ticket.token();
    if (!current())
        co_return;
    // The results are written to the cache: its key, created when there is none yet, is settled
    // before any call, off the window's thread.
    co_await ctx.analysisCache->ready(true);
    if (!current())
        co_return;

    const QStringList& ids = run->request.ids;
    const int total = int(ids.size());
    int analysed = 0;
    int failed = 0;
    int done = 0;
    for (int first = 0; first < total && !stop.stop_requested(); first += batchSize) {
        const int end = std::min(first + batchSize, total);
        std::vector<QCoro::Task<std::optional<bool>>> calls;
        for (int i = first; i < end; ++i) {
            // The item as it stands now: an item that left the flow is skipped and costs nothing.
            const int index = ctx.flowModel->indexOf(ids.at(i));
            if (index < 0)
                continue;
            // Counted when sent, once; given back only when the call never reached the provider.
            const QDateTime sentAt = now();
            ctx.preferences->recordAnalyses(1, sentAt);
            calls.push_back(analyseOne(ctx, run, ctx.flowModel->items().at(index), sentAt, ticket));
            if (!current())
                co_return;
        }
        // Progress follows the order in which the calls were sent; each result was already written
        // when its call ended.
        for (auto& call : calls) {
            const std::optional<bool> written = co_await std::move(call);
            if (!current())
                co_return;
            if (written)
                ++(*written ? analysed : failed);
            done = std::min(done + 1, total);
            setPhase(Phase::running(done, total));
        }
    }

    setLastDuration(double(run->startedAt.msecsTo(now())) / 1000.0);
    ticket.finish();
    // Each failed item carries its own reason; the line gives the counts.
    setPhase(stop.stop_requested() ? Phase::cancelled(analysed) : Phase::finished(analysed, failed));
}

QCoro::Task<std::optional<bool>> AnalysisModel::analyseOne(FlowContext ctx, std::shared_ptr<Run> run,
                                                           WorkItem item, QDateTime sentAt,
                                                           OperationSlot::Ticket ticket)
{
    const QString id = item.id;
    // The hash of the content sent: the result is cached under it and applied only to that content.
    const QString hash = item.contentHash;
    std::optional<QString> failure;
    bool reachedProvider = true;
    try {
        const AnalysisOutcome outcome =
            co_await run->service.analyse(std::move(item), run->request.config, ticket.token());
        if (!ticket.held() || !ctx.isAlive())
            co_return std::nullopt;
        add(outcome.usages);
        if (outcome.escalated)
            setEscalations(m_escalations + 1);
        ctx.analysisCache->store(outcome.analysis, hash, now());
        co_return ctx.flowModel->apply(outcome.analysis, id, hash);
    } catch (const Cancelled&) {
        co_return std::nullopt;
    } catch (const AIError& error) {
        failure = error.description();
        reachedProvider = error.reachedProvider();
    } catch (const std::exception& error) {
        failure = describe(error);
    }
    if (!ctx.isAlive())
        co_return std::nullopt;
    // Nothing reached the provider: the message costs nothing today (the stop does not change that).
    if (!reachedProvider)
        ctx.preferences->withdrawAnalysis(sentAt);
    // A stopped call may end with whatever error its abort caused: after a stop nothing is a failure.
    if (ticket.token().stop_requested() || !ticket.held())
        co_return std::nullopt;
    ctx.flowModel->markAnalysisFailed(id, *failure);
    co_return false;
}

} // namespace Corvelle
