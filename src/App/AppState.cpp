#include "App/AppState.h"

#include "App/AppUpdater.h"
#include "Core/AI/ClassificationBench.h"
#include "Core/AI/URLSessionTransport.h"
#include "Core/AI/VendorClients.h"
#include "Core/Mail/AppleScriptCleanupService.h"
#include "Core/Mail/AppleScriptReadingService.h"
#include "Core/Mail/MailAutomationService.h"
#include "Core/Mail/OsascriptRunner.h"
#include "Core/Persistence/AnalysisCache.h"
#include "Core/Persistence/PreferencesStore.h"
#include "Core/Security/ApplicationSecrets.h"
#include "Core/Security/KeychainService.h"
#include "Features/Assistant/AssistantModel.h"
#include "Features/Cleanup/CleanupModel.h"
#include "Features/Flow/AnalysisModel.h"
#include "Features/Flow/CachedAnalyses.h"
#include "Features/Flow/DemoMailbox.h"
#include "Features/Flow/DraftService.h"
#include "Features/Flow/FlowModel.h"
#include "Features/Flow/FlowReplies.h"
#include "Features/Flow/MailReadModel.h"
#include "Features/Shared/Theme.h"
#include "Platform/MailStandIn/StandInScriptHost.h"
#include "Platform/OsascriptStandIn/ToolPath.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <utility>

namespace Corvelle {

AppState::AppState(AIService ai, std::shared_ptr<MailIntegrationService> mail,
                   std::shared_ptr<MailCleanupService> cleanup, std::shared_ptr<MailReadingService> reader,
                   std::unique_ptr<PreferencesStore> preferences,
                   std::unique_ptr<AnalysisCache> analysisCache, QObject* parent)
    : QObject(parent), m_ai(std::move(ai)), m_mail(std::move(mail)), m_classifier(m_ai), m_replies(m_ai),
      m_cleanup(std::move(cleanup)), m_reader(std::move(reader)), m_preferences(std::move(preferences)),
      m_alive(std::make_unique<QObject>())
{
    m_assistantModel = std::make_unique<AssistantModel>();
    connectAssistantHooks();
    m_flowModel = std::make_unique<FlowModel>(DemoMailbox::items());
    m_cleanupModel = std::make_unique<CleanupModel>();
    m_mailReadModel = std::make_unique<MailReadModel>();
    m_analysisModel = std::make_unique<AnalysisModel>();
    m_bench = std::make_unique<ClassificationBench>();
    m_drafts = std::make_unique<DraftService>();
    // No update controller under tests or with "-QuorelDemoServices".
    m_updater = std::make_unique<AppUpdater>(m_preferences->defaults());
    // The cache reaches the keyring through the AI service's key-store worker: one for the process.
    m_analysisCache = analysisCache ? std::move(analysisCache) : AnalysisCache::makeDefault(m_ai.keyStore());
    connectReplyHooks();
}

AppState::~AppState()
{
    // First of all: every context and both hooks see the state as gone from here on, so nothing
    // resumed while the members below are torn down can reach them.
    m_alive.reset();
    // Quitting never waits on a keyring read: reads are stopped and the thread let go. A key the user
    // saved or deleted just before is still written, within a short grace.
    m_ai.keyStore()->shutDown();
}

void AppState::connectReplyHooks()
{
    // Bound to `m_alive`: the flow model, which the state owns, never keeps the state alive, and a
    // hook whose state is gone counts as absent.
    m_flowModel->replies()->setOnRealProposals(
        m_alive.get(), [this](const QStringList& ids, ReplyIntent intent, quint64 batch) {
            m_drafts->generate(flowContext(), ids, intent, batch);
        });
    m_flowModel->replies()->setRealDraftCreator(m_alive.get(),
                                                [this](const ReplyProposal& proposal, const WorkItem& item) {
                                                    m_drafts->create(flowContext(), proposal, item);
                                                });
}

void AppState::connectAssistantHooks()
{
    // Without a GUI application (tools, some tests) there is no clipboard, and no desktop to ask
    // about motion.
    m_assistantModel->setPasteboard([](const QString& text) {
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            return;
        // The draft as plain text and nothing else, replacing what the clipboard held.
        auto* data = new QMimeData;
        data->setText(text);
        QGuiApplication::clipboard()->setMimeData(data);
    });
    m_assistantModel->setReduceMotion([] {
        return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
               DS::Theme::instance().reduceMotion();
    });
}

AssistantContext AppState::assistantContext() const
{
    AssistantContext ctx;
    ctx.owner = m_alive.get();
    ctx.mail = m_mail.get();
    ctx.classifier = &m_classifier;
    ctx.replies = &m_replies;
    ctx.preferences = m_preferences.get();
    return ctx;
}

FlowContext AppState::flowContext() const
{
    FlowContext ctx;
    ctx.owner = m_alive.get();
    ctx.ai = const_cast<AIService*>(&m_ai);
    ctx.mail = m_mail.get();
    ctx.replies = const_cast<ReplyService*>(&m_replies);
    ctx.cleanup = m_cleanup.get();
    ctx.reader = m_reader.get();
    ctx.preferences = m_preferences.get();
    ctx.analysisCache = m_analysisCache.get();
    ctx.flowModel = m_flowModel.get();
    ctx.mailReadModel = m_mailReadModel.get();
    ctx.analysisModel = m_analysisModel.get();
    return ctx;
}

CleanupContext AppState::cleanupContext() const
{
    CleanupContext ctx;
    ctx.owner = m_alive.get();
    ctx.cleanup = m_cleanup.get();
    return ctx;
}

void AppState::setShowsReadSheet(bool shows)
{
    if (m_showsReadSheet == shows)
        return;
    m_showsReadSheet = shows;
    Q_EMIT showsReadSheetChanged();
}

void AppState::setShowsOnboarding(bool shows)
{
    if (m_showsOnboarding == shows)
        return;
    m_showsOnboarding = shows;
    Q_EMIT showsOnboardingChanged();
}

void AppState::setShowsSettings(bool shows)
{
    if (m_showsSettings == shows)
        return;
    m_showsSettings = shows;
    Q_EMIT showsSettingsChanged();
    // Back from the settings, where a locked keyring may have been unlocked to save or test a key:
    // a cache key that could not be read is asked again, and the analyses it holds apply to the list.
    if (!shows)
        applyCachedAnalysesWhenReady(flowContext());
}

namespace {

bool isSchemeCharacter(QChar c, bool first)
{
    const char16_t u = c.unicode();
    const bool alpha = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
    if (first)
        return alpha;
    return alpha || (u >= u'0' && u <= u'9') || u == u'+' || u == u'-' || u == u'.';
}

} // namespace

std::optional<QString> AppState::corvelleHost(QStringView raw)
{
    // Text that no URL can hold (spaces, controls) is not a URL at all.
    for (QChar c : raw) {
        if (c.unicode() <= 0x20 || c.unicode() == 0x7f)
            return std::nullopt;
    }
    const qsizetype colon = raw.indexOf(QLatin1Char(':'));
    if (colon <= 0)
        return std::nullopt;
    for (qsizetype i = 0; i < colon; ++i) {
        if (!isSchemeCharacter(raw.at(i), i == 0))
            return std::nullopt;
    }
    // Exact: "Corvelle" is another scheme here.
    if (raw.first(colon) != QLatin1StringView("corvelle"))
        return std::nullopt;

    QStringView rest = raw.sliced(colon + 1);
    if (!rest.startsWith(QLatin1StringView("//")))
        return std::nullopt; // "corvelle:compose" has no host
    rest = rest.sliced(2);
    qsizetype end = 0;
    while (end < rest.size() && rest.at(end) != QLatin1Char('/') && rest.at(end) != QLatin1Char('?') &&
           rest.at(end) != QLatin1Char('#'))
        ++end;
    QStringView host = rest.first(end);
    const qsizetype at = host.lastIndexOf(QLatin1Char('@'));
    if (at >= 0)
        host = host.sliced(at + 1);
    if (host.startsWith(QLatin1Char('['))) {
        const qsizetype close = host.indexOf(QLatin1Char(']'));
        if (close < 0)
            return std::nullopt;
        host = host.first(close + 1);
    } else {
        const qsizetype port = host.indexOf(QLatin1Char(':'));
        if (port >= 0)
            host = host.first(port);
    }
    if (host.isEmpty())
        return std::nullopt;
    return host.toString();
}

void AppState::handle(const QString& rawURL)
{
    const std::optional<QString> host = corvelleHost(rawURL);
    if (!host)
        return;
    const std::optional<SharedConstants::Intent> intent = SharedConstants::intentFromRawValue(*host);
    // A compose request is announced every time: each one brings the window to the assistant.
    if (!intent && !m_lastExtensionIntent)
        return;
    m_lastExtensionIntent = intent;
    Q_EMIT lastExtensionIntentChanged();
}

namespace {

// Whether a read found a key (an empty key counts); a keyring that fails counts as holding none (the
// worker logged it). None when the read ran out of time.
QCoro::Task<std::optional<bool>> keyFound(QCoro::Task<bool> read)
{
    try {
        co_return co_await std::move(read);
    } catch (const KeychainError& error) {
        if (error.status() == KeychainError::timedOut || error.status() == KeychainError::unlockUnanswered)
            co_return std::nullopt;
    } catch (const std::exception&) {
    }
    co_return false;
}

QCoro::Task<bool> needsOnboardingWith(bool completed, AIService ai)
{
    if (completed)
        co_return false;
    // Both reads are asked at once, so that a quick keyring has answered both by the time the window
    // first paints; the worker still runs them one after the other, OpenAI first.
    QCoro::Task<std::optional<bool>> openAI = keyFound(ai.hasKeyAsync(AIProviderKind::openAI));
    QCoro::Task<std::optional<bool>> anthropic = keyFound(ai.hasKeyAsync(AIProviderKind::anthropic));
    if ((co_await std::move(openAI)).value_or(false))
        co_return false;
    std::optional<bool> found = co_await std::move(anthropic);
    // Its time limit ran from the start, also while it waited behind the first read (an unlock
    // prompt): out of time, it is asked again with a time limit of its own, as if asked after it.
    if (!found)
        found = co_await keyFound(ai.hasKeyAsync(AIProviderKind::anthropic));
    co_return !found.value_or(false);
}

} // namespace

// An answer of needsOnboarding() asked ahead of the content's first appearance.
struct AppState::OnboardingQuestion
{
    std::optional<bool> needed;
    // The content has appeared: the answer is applied as soon as it is in.
    bool awaited = false;
};

QCoro::Task<bool> AppState::needsOnboarding() const
{
    return needsOnboardingWith(m_preferences->onboardingCompleted(), m_ai);
}

void AppState::askOnboarding()
{
    auto question = std::make_shared<OnboardingQuestion>();
    m_onboardingQuestion = question;
    // The coroutine frame keeps itself alive until it ends (a discarded task is detached).
    [](QPointer<QObject> alive, AppState* self, QCoro::Task<bool> asked,
       std::shared_ptr<OnboardingQuestion> question) -> QCoro::Task<void> {
        const bool needed = co_await std::move(asked);
        // The state may have gone while the keyring was asked.
        if (!alive)
            co_return;
        question->needed = needed;
        if (question->awaited)
            self->applyOnboardingAnswer(needed);
    }(QPointer<QObject>(m_alive.get()), this, needsOnboarding(), question);
}

void AppState::openOnboardingOrResume()
{
    if (!m_onboardingQuestion)
        askOnboarding();
    const std::shared_ptr<OnboardingQuestion> question = std::exchange(m_onboardingQuestion, nullptr);
    question->awaited = true;
    if (question->needed)
        applyOnboardingAnswer(*question->needed);
}

void AppState::applyOnboardingAnswer(bool needed)
{
    if (needed && !m_preferences->onboardingCompleted())
        setShowsOnboarding(true);
    else
        m_mailReadModel->resumeLastFolder(flowContext());
}

std::unique_ptr<AppState> makeState(Defaults& defaults)
{
    QList<std::shared_ptr<const AIProvider>> providers;
    for (AIProviderKind kind : {AIProviderKind::openAI, AIProviderKind::anthropic})
        providers.append(makeVendorClient(kind, std::make_shared<URLSessionTransport>(), defaults));
    // One key-store worker for the whole application, shared by the AI service and the analysis cache.
    AIService ai(std::move(providers), SecretWorker::make(makeApplicationSecretStore()));
    auto mail = std::make_shared<MailAutomationService>(std::make_shared<MailStandIn::StandInScriptHost>());
    auto preferences = std::make_unique<PreferencesStore>(defaults);
    const OsascriptRunner runner(OsascriptStandIn::toolPath());
    return std::make_unique<AppState>(
        std::move(ai), std::move(mail), std::make_shared<AppleScriptCleanupService>(runner),
        std::make_shared<AppleScriptReadingService>(runner), std::move(preferences));
}

} // namespace Corvelle
