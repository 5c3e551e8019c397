#pragma once

#include "Core/AI/AIService.h"
#include "Core/Mail/MailClassificationService.h"
#include "Core/Mail/ReplyService.h"
#include "Features/Assistant/AssistantContext.h"
#include "Features/Cleanup/CleanupContext.h"
#include "Features/Flow/FlowContext.h"
#include "Shared/SharedConstants.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringView>
#include <memory>
#include <optional>

namespace Corvelle {

class AnalysisCache;
class AnalysisModel;
class AppUpdater;
class AssistantModel;
class ClassificationBench;
class CleanupModel;
class Defaults;
class DraftService;
class FlowModel;
class MailCleanupService;
class MailIntegrationService;
class MailReadModel;
class MailReadingService;
class PreferencesStore;

// The composition root of Corvelle: owns every service and screen model for the life of the process,
// the three flags that open the main window's sheets, and the last request of the Mail extension.
// Views reach services and models through it; models keep no reference to it: their operations take
// the FlowContext that flowContext() builds.
//
// Threading: main thread only. Lifetime: one per process. Destroying it while a folder read, an
// analysis or a drafting run is in flight is safe: the context's owner goes first, so every operation
// in flight stops touching the state at its next resumption, and the flow model's two reply hooks
// count as absent from then on (they hold the state weakly).
//
// Members, in the order they are built: ai, mail, classifier, replies, cleanup, reader, preferences,
// assistantModel, flowModel, mailReadModel, analysisModel, bench, drafts, analysisCache,
// lastExtensionIntent, the three flags and updater.
class AppState final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool showsReadSheet READ showsReadSheet WRITE setShowsReadSheet NOTIFY showsReadSheetChanged)
    Q_PROPERTY(
        bool showsOnboarding READ showsOnboarding WRITE setShowsOnboarding NOTIFY showsOnboardingChanged)
    Q_PROPERTY(bool showsSettings READ showsSettings WRITE setShowsSettings NOTIFY showsSettingsChanged)

public:
    // `preferences` is taken over (its Defaults must outlive the state); with no `analysisCache` the
    // default cache is used over the key-store worker of `ai` (a temporary one with an in-memory key
    // under tests). The state's end shuts that worker down without waiting on it.
    AppState(AIService ai, std::shared_ptr<MailIntegrationService> mail,
             std::shared_ptr<MailCleanupService> cleanup, std::shared_ptr<MailReadingService> reader,
             std::unique_ptr<PreferencesStore> preferences,
             std::unique_ptr<AnalysisCache> analysisCache = nullptr, QObject* parent = nullptr);
    ~AppState() override;

    // --- services (set once, never replaced)
    const AIService& ai() const { return m_ai; }
    MailIntegrationService& mail() const { return *m_mail; }
    // The classification and reply services, each over its own copy of `ai`.
    const MailClassificationService& classifier() const { return m_classifier; }
    const ReplyService& replies() const { return m_replies; }
    MailCleanupService& cleanup() const { return *m_cleanup; }
    MailReadingService& reader() const { return *m_reader; }
    PreferencesStore& preferences() const { return *m_preferences; }

    // --- models (owned)
    AssistantModel& assistantModel() const { return *m_assistantModel; }
    FlowModel& flowModel() const { return *m_flowModel; }
    CleanupModel& cleanupModel() const { return *m_cleanupModel; }
    MailReadModel& mailReadModel() const { return *m_mailReadModel; }
    AnalysisModel& analysisModel() const { return *m_analysisModel; }
    ClassificationBench& bench() const { return *m_bench; }
    // The draft service the flow model's two reply hooks reach.
    DraftService& drafts() const { return *m_drafts; }
    AnalysisCache& analysisCache() const { return *m_analysisCache; }
    AppUpdater& updater() const { return *m_updater; }

    // What the assistant's operations receive; valid for as long as the state exists.
    AssistantContext assistantContext() const;
    // What the clean-up's operations receive; valid for as long as the state exists.
    CleanupContext cleanupContext() const;
    // What the flow's operations receive; valid for as long as the state exists (see FlowContext).
    FlowContext flowContext() const;

    // --- observed
    // The intent of the last URL accepted by handle(); none at start.
    const std::optional<SharedConstants::Intent>& lastExtensionIntent() const
    {
        return m_lastExtensionIntent;
    }
    bool showsReadSheet() const { return m_showsReadSheet; }
    void setShowsReadSheet(bool shows);
    bool showsOnboarding() const { return m_showsOnboarding; }
    void setShowsOnboarding(bool shows);
    bool showsSettings() const { return m_showsSettings; }
    void setShowsSettings(bool shows);

    // A URL the application is asked to open, as the raw text it came in (a parsed QUrl would have
    // lower-cased the scheme and host). Ignored unless the scheme is exactly "corvelle" and there is a
    // host; then the host, as written, picks the intent ("compose") or none. Every compose request is
    // announced through lastExtensionIntentChanged, also when the intent already was compose.
    void handle(const QString& rawURL);
    // The host of a raw URL whose scheme is exactly "corvelle", as written (case and percent-encoding
    // kept); none without such a scheme or without a host.
    static std::optional<QString> corvelleHost(QStringView rawURL);

    // What the main window's content does when it first appears, in two steps. The onboarding is
    // needed when it is not completed and no API key is stored for either provider (a failing or
    // timed-out read counts as none). askOnboarding() puts the question to the key store at once, while
    // the window is still being built; openOnboardingOrResume(), when the content appears, opens the
    // onboarding when it is needed, otherwise resumes the last folder read: at once when the answer is in (a
    // quick keyring: the window's first frame already shows the sheet), otherwise when it comes. Neither
    // waits on the key store; the answer is dropped when the state is gone by then; an onboarding completed
    // meanwhile (shown from the menu and closed) is not opened again. openOnboardingOrResume() with no
    // question asked asks it first; each question is answered once.
    void askOnboarding();
    void openOnboardingOrResume();

Q_SIGNALS:
    void lastExtensionIntentChanged();
    void showsReadSheetChanged();
    void showsOnboardingChanged();
    void showsSettingsChanged();

private:
    struct OnboardingQuestion;

    // True when onboarding is not completed and no API key is stored for either provider (OpenAI is
    // read first; an empty key counts as a key; a failing or timed-out read counts as none). Computed
    // on each call; the keys are read on the key-store worker's thread, so the answer comes later.
    // The task holds nothing of the state.
    QCoro::Task<bool> needsOnboarding() const;

    void connectReplyHooks();
    void connectAssistantHooks();
    void applyOnboardingAnswer(bool needed);

    AIService m_ai;
    std::shared_ptr<MailIntegrationService> m_mail;
    MailClassificationService m_classifier;
    ReplyService m_replies;
    std::shared_ptr<MailCleanupService> m_cleanup;
    std::shared_ptr<MailReadingService> m_reader;
    std::unique_ptr<PreferencesStore> m_preferences;
    std::unique_ptr<AssistantModel> m_assistantModel;
    std::unique_ptr<FlowModel> m_flowModel;
    std::unique_ptr<CleanupModel> m_cleanupModel;
    std::unique_ptr<MailReadModel> m_mailReadModel;
    std::unique_ptr<AnalysisModel> m_analysisModel;
    std::unique_ptr<ClassificationBench> m_bench;
    std::unique_ptr<DraftService> m_drafts;
    std::unique_ptr<AnalysisCache> m_analysisCache;
    std::optional<SharedConstants::Intent> m_lastExtensionIntent;
    bool m_showsReadSheet = false;
    bool m_showsOnboarding = false;
    bool m_showsSettings = false;
    std::unique_ptr<AppUpdater> m_updater;
    // The question askOnboarding() put, until openOnboardingOrResume() takes it.
    std::shared_ptr<OnboardingQuestion> m_onboardingQuestion;

    // The owner that every FlowContext and both reply hooks watch. It goes first when the state is
    // destroyed, before any model or service, so nothing in flight reaches a half-destroyed state.
    std::unique_ptr<QObject> m_alive;
};

// The start-up: the two vendor clients (OpenAI, then Anthropic, each over its own transport, at the
// base address of the settings), the application's secret store (in memory under tests) behind the
// one key-store worker, the AI service over it, the in-process Mail service over the stand-in, the
// preferences over `defaults` (the caller passes PreferencesStore::testDefaults() under tests, the
// user's settings file otherwise), the clean-up and reading services over the stand-in script tool
// beside the executable, and last the state with the default analysis cache over the same worker.
// Never fails. `defaults` must outlive the state.
std::unique_ptr<AppState> makeState(Defaults& defaults);

} // namespace Corvelle
