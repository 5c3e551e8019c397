#pragma once

// The application state as the administration page sees it: both vendors on the loopback server
// (each client over its own real transport), an in-memory key store and defaults, the real encrypted
// cache in a temporary folder with an in-memory key, the analysis model and the bench.

#include "Core/AI/AIService.h"
#include "Core/AI/AnthropicProvider.h"
#include "Core/AI/ClassificationBench.h"
#include "Core/AI/OpenAIProvider.h"
#include "Core/AI/URLSessionTransport.h"
#include "Core/Persistence/AnalysisCache.h"
#include "Core/Persistence/Defaults.h"
#include "Core/Persistence/PreferencesStore.h"
#include "Core/Security/SecretStore.h"
#include "Features/Flow/AnalysisModel.h"
#include "Features/Settings/AdminModel.h"
#include "support/AwaitTask.h"
#include "support/LoopbackHttpServer.h"
#include "support/VendorAnswers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <memory>
#include <optional>

namespace AdminFixtures {

using namespace Corvelle;

inline const QByteArray anthropicPath = "/v1/messages";
inline const QByteArray openAIPath = "/v1/responses";

// An analysis answer as the vendors' JSON text.
inline QString
analysisJSON(const QString& nature, const QString& urgency,
             const QString& summary = QStringLiteral("Une intervention est demandée sur place."))
{
    return VendorAnswers::analysisText(
        {nature, QStringLiteral("call"), urgency, QStringLiteral("Intervention demandée."), summary});
}

inline QByteArray anthropicAnswer(const QString& text)
{
    return VendorAnswers::anthropic(text, QStringLiteral("claude-x"), {1200, 150});
}

inline QByteArray openAIAnswer(const QString& text)
{
    return VendorAnswers::openAI(text, QStringLiteral("gpt-x"), {1000, 100});
}

// Whether the page shows what the stores hold: the launch buttons once it has read a vendor's key,
// and `cached`, what the cache holds, once it has read the cache's key after the vendors' ones. With
// no key stored and an empty cache the page shows the same before its reads and after.
inline bool showsTheStores(const AdminModel& model, const AdminContext& ctx, int cached)
{
    const std::shared_ptr<SecretStore>& keys = ctx.ai->keyStore()->store();
    const bool anyKey =
        keys->read(QStringLiteral("apikey.openai")) || keys->read(QStringLiteral("apikey.anthropic"));
    return (!anyKey || model.benchStage() != AdminPresentation::BenchStage::noKey) &&
           model.cachedAnalyses() == cached;
}

struct Harness
{
    LoopbackHttpServer server;
    std::shared_ptr<SecretStore> secrets;
    std::shared_ptr<SecretWorker> keys;
    std::optional<AIService> ai;
    InMemoryDefaults defaults;
    QTemporaryDir folder;
    std::unique_ptr<AnalysisCache> cache;
    std::unique_ptr<QObject> owner = std::make_unique<QObject>();
    PreferencesStore* preferences = nullptr;
    AnalysisModel* analysis = nullptr;
    ClassificationBench* bench = nullptr;

    explicit Harness(bool openAIKey = true, bool anthropicKey = true,
                     std::shared_ptr<SecretStore> store = std::make_shared<InMemorySecretStore>())
        : secrets(std::move(store)), keys(SecretWorker::make(secrets))
    {
        ai.emplace(
            QList<std::shared_ptr<const AIProvider>>{
                std::make_shared<OpenAIProvider>(std::make_shared<URLSessionTransport>(), server.baseUrl()),
                std::make_shared<AnthropicProvider>(std::make_shared<URLSessionTransport>(),
                                                    server.baseUrl())},
            keys);
        if (openAIKey)
            secrets->save(QStringLiteral("sk-openai-test"), QStringLiteral("apikey.openai"));
        if (anthropicKey)
            secrets->save(QStringLiteral("sk-ant-test"), QStringLiteral("apikey.anthropic"));
        cache = std::make_unique<AnalysisCache>(folder.path(), keys);
        preferences = new PreferencesStore(defaults, owner.get());
        analysis = new AnalysisModel({}, owner.get());
        bench = new ClassificationBench(owner.get());
        answerBoth({}, QStringLiteral("incident"), QStringLiteral("now"));
    }

    // Replaces the vendors with in-process ones, over the same keys.
    void useProviders(QList<std::shared_ptr<const AIProvider>> providers)
    {
        ai.emplace(std::move(providers), keys);
    }

    // Both vendors answer every call with this route and analysis.
    void answerBoth(LoopbackHttpServer::Route route, const QString& nature, const QString& urgency)
    {
        route.body = anthropicAnswer(analysisJSON(nature, urgency));
        server.setRoute(anthropicPath, route);
        route.body = openAIAnswer(analysisJSON(nature, urgency));
        server.setRoute(openAIPath, route);
    }

    AdminContext ctx()
    {
        AdminContext c;
        c.ai = &*ai;
        c.analysis = analysis;
        c.preferences = preferences;
        c.cache = cache.get();
        c.bench = bench;
        return c;
    }
};

} // namespace AdminFixtures
