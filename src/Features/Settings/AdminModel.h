#pragma once

#include "Core/AI/AIService.h"
#include "Core/AI/BenchResult.h"
#include "Core/AI/ClassificationBench.h"
#include "Core/AI/FlowAnalysis.h"
#include "Core/Support/OperationSlot.h"
#include "Features/Settings/AdminPresentation.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

namespace Corvelle {

class AnalysisCache;
class AnalysisModel;
class PreferencesStore;

// What the administration page reaches of the application state. Everything must outlive the page's
// model but for the models, which the page's model watches and stops using when they go.
struct AdminContext
{
    const AIService* ai = nullptr;
    AnalysisModel* analysis = nullptr;
    PreferencesStore* preferences = nullptr;
    AnalysisCache* cache = nullptr;
    ClassificationBench* bench = nullptr;
};

// The state of the administration page: the costs of the last batch analysis, the encrypted cache's
// size and clearing, and the benchmark section (candidates, the settings waiting for confirmation,
// the run's progress and results).
//
// Lifetime: one per page shown; the settings waiting for confirmation die with it, while a run keeps
// going in the application's bench, which owns it (a page closed during a run stops nothing, and the
// next page shows the run where it stands). Main thread only.
class AdminModel final : public QObject
{
    Q_OBJECT

public:
    using BenchStage = AdminPresentation::BenchStage;

    // `clock` gives the time of the daily count; the system clock when empty. Reads the candidates,
    // the shortcut's key and the cache's size once, as the page is built, on the key store's thread:
    // until the answers come the page offers no candidate
    // and counts no cached analysis, then benchStageChanged and cacheChanged announce them.
    explicit AdminModel(AdminContext ctx, std::function<QDateTime()> clock = {}, QObject* parent = nullptr);

    // --- section 1, costs of the last analysis (costsChanged)
    // Empty until an analysis answered since launch.
    QList<AdminPresentation::Row> costRows() const;
    AdminPresentation::Row fromCacheRow() const;
    AdminPresentation::Row analysesTodayRow() const;

    // --- section 2, the encrypted cache (cacheChanged)
    int cachedAnalyses() const { return m_cachedAnalyses; }
    // Empties the cache at once, without asking.
    void clearCache();

    // --- section 3, the benchmark
    // The settings offered for the providers whose key can be read.
    const QList<AnalysisConfig>& candidates() const { return m_candidates; }
    // The one-setting shortcut is offered when an Anthropic key can be read (an empty key counts).
    bool offersShortcut() const { return m_offersShortcut; }
    BenchStage benchStage() const; // benchStageChanged
    // The confirmation panel of the settings waiting for it; only meaningful while confirming.
    AdminPresentation::Confirmation confirmation() const;
    ClassificationBench::Phase phase() const; // progressChanged
    QList<BenchResult> results() const;       // resultsChanged

    // Launch buttons: set the settings waiting for confirmation (ignored unless ready, or for the
    // shortcut when it is not offered).
    void proposeShortcut();
    void proposeFullBench();
    // "Annuler": drops the settings waiting, nothing sent.
    void dismissConfirmation();
    // "Envoyer … appels": drops the settings waiting and starts the run with them.
    void confirm();
    // "Arrêter".
    void stop();

Q_SIGNALS:
    void costsChanged();
    void cacheChanged();
    void benchStageChanged();
    void progressChanged();
    void resultsChanged();

private:
    // `model` is reached only while `ticket` is current.
    static QCoro::Task<void> readKeysAndCache(AdminModel* model, OperationSlot::Ticket ticket, AIService ai);
    // Reads the cache's size; cacheChanged when it differs from the one shown.
    void recountCache();
    void setPending(std::optional<QList<AnalysisConfig>> pending);
    void onPhaseChanged();
    void updateStage();
    QDateTime now() const;

    AdminContext m_ctx;
    QPointer<AnalysisModel> m_analysis;
    QPointer<ClassificationBench> m_bench;
    std::function<QDateTime()> m_clock;
    QList<AnalysisConfig> m_candidates;
    bool m_offersShortcut = false;
    int m_cachedAnalyses = 0;
    std::optional<QList<AnalysisConfig>> m_pending;
    BenchStage m_stage = BenchStage::noKey;
    // The reading of the keys and the cache's size as the page is built.
    OperationSlot m_reading;
};

} // namespace Corvelle
