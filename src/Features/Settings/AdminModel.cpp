#include "Features/Settings/AdminModel.h"

#include "Core/AI/AIService.h"
#include "Core/Persistence/AnalysisCache.h"
#include "Core/Persistence/PreferencesStore.h"
#include "Features/Flow/AnalysisModel.h"

#include <QMap>

namespace Corvelle {

AdminModel::AdminModel(AdminContext ctx, std::function<QDateTime()> clock, QObject* parent)
    : QObject(parent), m_ctx(ctx), m_analysis(ctx.analysis), m_bench(ctx.bench), m_clock(std::move(clock))
{
    m_stage = benchStage();

    for (auto signal : {&AnalysisModel::usagesChanged, &AnalysisModel::escalationsChanged,
                        &AnalysisModel::lastDurationChanged, &AnalysisModel::fromCacheChanged})
        connect(m_analysis, signal, this, &AdminModel::costsChanged);
    // Every message sent moves the day's count; the usages change at the same time, but a failed
    // call leaves them as they are.
    connect(m_analysis, &AnalysisModel::phaseChanged, this, &AdminModel::costsChanged);
    connect(m_ctx.preferences, &PreferencesStore::analysisDailyLimitChanged, this, &AdminModel::costsChanged);
    connect(m_bench, &ClassificationBench::phaseChanged, this, &AdminModel::onPhaseChanged);
    connect(m_bench, &ClassificationBench::resultsChanged, this, &AdminModel::resultsChanged);
    // The coroutine frame keeps itself alive until it ends (a discarded task is detached).
    readKeysAndCache(this, m_reading.start(), *m_ctx.ai);
}

QCoro::Task<void> AdminModel::readKeysAndCache(AdminModel* model, OperationSlot::Ticket ticket, AIService ai)
{
    // One read per vendor, on the key store's thread; a key that cannot be read counts as none.
    QMap<AIProviderKind, bool> keys;
    for (AIProviderKind kind : {AIProviderKind::openAI, AIProviderKind::anthropic}) {
        bool stored = false;
        try {
            stored = co_await ai.hasKeyAsync(kind);
        } catch (const std::exception&) {
            // Logged by the key store's worker.
        }
        keys.insert(kind, stored);
    }
    if (!ticket.current())
        co_return;
    model->m_candidates =
        ClassificationBench::candidates([&keys](AIProviderKind kind) { return keys.value(kind); });
    model->m_offersShortcut = keys.value(AIProviderKind::anthropic);
    model->updateStage();

    AnalysisCache* cache = model->m_ctx.cache;
    co_await cache->ready();
    if (ticket.finish())
        model->recountCache();
}

void AdminModel::recountCache()
{
    const int count = m_ctx.cache->count();
    if (count == m_cachedAnalyses)
        return;
    m_cachedAnalyses = count;
    Q_EMIT cacheChanged();
}

QList<AdminPresentation::Row> AdminModel::costRows() const
{
    if (!m_analysis)
        return {};
    return AdminPresentation::costRows(m_analysis->usages(), m_analysis->escalations(),
                                       m_analysis->lastDuration());
}

AdminPresentation::Row AdminModel::fromCacheRow() const
{
    return AdminPresentation::fromCacheRow(m_analysis ? m_analysis->fromCache() : 0);
}

AdminPresentation::Row AdminModel::analysesTodayRow() const
{
    return AdminPresentation::analysesTodayRow(m_ctx.preferences->analysesToday(now()),
                                               m_ctx.preferences->analysisDailyLimit());
}

void AdminModel::clearCache()
{
    m_ctx.cache->removeAll();
    // Counted again rather than assumed: what the page shows is what the cache holds.
    recountCache();
}

AdminModel::BenchStage AdminModel::benchStage() const
{
    return AdminPresentation::benchStage(!m_candidates.isEmpty(), phase().isRunning(), m_pending.has_value());
}

AdminPresentation::Confirmation AdminModel::confirmation() const
{
    return AdminPresentation::confirmation(m_pending.value_or(QList<AnalysisConfig>{}));
}

ClassificationBench::Phase AdminModel::phase() const
{
    return m_bench ? m_bench->phase() : ClassificationBench::Phase::idle();
}

QList<BenchResult> AdminModel::results() const
{
    return m_bench ? m_bench->results() : QList<BenchResult>{};
}

void AdminModel::proposeShortcut()
{
    if (benchStage() == BenchStage::ready && m_offersShortcut)
        setPending(QList<AnalysisConfig>{ClassificationBench::haikuShortcut()});
}

void AdminModel::proposeFullBench()
{
    if (benchStage() == BenchStage::ready)
        setPending(m_candidates);
}

void AdminModel::dismissConfirmation()
{
    setPending(std::nullopt);
}

void AdminModel::confirm()
{
    if (benchStage() != BenchStage::confirming || !m_bench)
        return;
    const QList<AnalysisConfig> configs = *m_pending;
    // The run starts first, so that the section goes straight from the confirmation to the progress.
    // It belongs to the bench: it goes on whatever becomes of this page.
    const QPointer<AdminModel> self(this);
    m_bench->run(*m_ctx.ai, configs);
    if (self)
        setPending(std::nullopt);
}

void AdminModel::stop()
{
    if (m_bench)
        m_bench->cancel();
}

void AdminModel::setPending(std::optional<QList<AnalysisConfig>> pending)
{
    if (m_pending == pending)
        return;
    m_pending = std::move(pending);
    updateStage();
}

void AdminModel::onPhaseChanged()
{
    const QPointer<AdminModel> self(this);
    Q_EMIT progressChanged();
    if (self)
        updateStage();
}

void AdminModel::updateStage()
{
    const BenchStage stage = benchStage();
    if (stage == m_stage)
        return;
    m_stage = stage;
    Q_EMIT benchStageChanged();
}

QDateTime AdminModel::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

} // namespace Corvelle
