#pragma once

#include "Core/AI/AIService.h"
#include "Core/AI/AnthropicProvider.h"
#include "Core/AI/OpenAIProvider.h"
#include "Core/Persistence/AnalysisCache.h"
#include "Core/Persistence/PreferencesStore.h"
#include "Core/Security/SecretStore.h"
#include "Features/Flow/AnalysisModel.h"
#include "Features/Flow/FlowModel.h"
#include "support/AwaitTask.h"
#include "support/HangBound.h"
#include "support/HeldTransport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <optional>

// The analysis of the flow's messages over a fake vendor, for the analysis model's tests.
namespace Corvelle::AnalysisFixtures {

inline const QString kFailMarker = QStringLiteral("PANNE-FOURNISSEUR");

// The model's answer: an incident whose summary names the subject, so each result shows which
// message it belongs to; urgency "now" when the subject asks for it (a second opinion then follows
// when the configuration names a second model).
inline QByteArray analysisText(const QString& subject)
{
    const QString urgency =
        subject.contains(QStringLiteral("urgent")) ? QStringLiteral("now") : QStringLiteral("today");
    const QJsonObject o{{QStringLiteral("nature"), QStringLiteral("incident")},
                        {QStringLiteral("action"), QStringLiteral("call")},
                        {QStringLiteral("urgency"), urgency},
                        {QStringLiteral("reason"), QStringLiteral("Panne.")},
                        {QStringLiteral("reason_quote"), QString()},
                        {QStringLiteral("summary"), QString(QStringLiteral("Résumé de ") + subject)},
                        {QStringLiteral("uncertainty"), QString()},
                        {QStringLiteral("confidence"), 0.9}};
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// The message's subject as the framed request carries it.
inline QString subjectOf(const HTTPRequest& request)
{
    const QString body = QString::fromUtf8(request.body);
    const qsizetype at = body.indexOf(QStringLiteral("Objet : "));
    return at < 0 ? QString() : body.mid(at + 8, body.indexOf(QLatin1Char('\\'), at) - at - 8);
}

// An Anthropic answer for the request; a 503 when the subject carries the failure marker.
inline HTTPResult anthropicAnswer(const HTTPRequest& request)
{
    HTTPResult result;
    const QString subject = subjectOf(request);
    if (subject.contains(kFailMarker)) {
        result.response.statusCode = 503;
        return result;
    }
    const QJsonObject reply{
        {QStringLiteral("model"), QStringLiteral("claude-haiku-5-5")},
        {QStringLiteral("content"),
         QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("text")},
                                {QStringLiteral("text"), QString::fromUtf8(analysisText(subject))}}}},
        {QStringLiteral("usage"),
         QJsonObject{{QStringLiteral("input_tokens"), 100}, {QStringLiteral("output_tokens"), 20}}}};
    result.response.statusCode = 200;
    result.body = QJsonDocument(reply).toJson(QJsonDocument::Compact);
    return result;
}

inline WorkItem pendingItem(int n, const QString& subject = {})
{
    WorkItem w;
    w.id = QStringLiteral("mail:Pro|INBOX|m%1@x").arg(n);
    w.account = QStringLiteral("Pro");
    w.folder = QStringLiteral("INBOX");
    w.senderName = QStringLiteral("Client %1").arg(n);
    w.senderAddress = QStringLiteral("client%1@example.com").arg(n);
    w.subject = subject.isEmpty() ? QStringLiteral("Sujet %1").arg(n) : subject;
    w.body = QStringLiteral("Bonjour,\nLe message numéro %1.\nMerci.").arg(n);
    w.isReal = true;
    w.contentHash = QStringLiteral("hash-%1").arg(n);
    w.mailMessageID = QStringLiteral("m%1@x").arg(n);
    return w;
}

inline QList<WorkItem> pendingItems(int count)
{
    QList<WorkItem> out;
    for (int n = 1; n <= count; ++n)
        out.append(pendingItem(n));
    return out;
}

inline WorkItem demoItem(int n)
{
    WorkItem w = pendingItem(n);
    w.id = QStringLiteral("demo-%1").arg(n, 2, 10, QLatin1Char('0'));
    w.isReal = false;
    w.contentHash.clear();
    return w;
}

inline QDateTime at(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute));
}

// The application state as the analysis sees it: the real analysis service over a fake vendor, an
// in-memory key store and defaults, the real encrypted cache with an in-memory key. `owner` stands
// for the application state and owns the flow, the preferences and the model.
struct Harness
{
    InMemoryDefaults defaults;
    std::shared_ptr<InMemorySecretStore> secrets = std::make_shared<InMemorySecretStore>();
    std::shared_ptr<HTTPTransport> transport;
    std::optional<AIService> ai;
    QTemporaryDir folder;
    std::unique_ptr<AnalysisCache> cache;
    std::unique_ptr<QObject> owner = std::make_unique<QObject>();
    PreferencesStore* preferences = nullptr;
    FlowModel* flow = nullptr;
    AnalysisModel* model = nullptr;
    QDateTime now = at(10, 9);

    explicit Harness(QList<WorkItem> items,
                     std::shared_ptr<HTTPTransport> vendor = std::make_shared<HeldTransport>(anthropicAnswer),
                     QUrl base = QUrl(QStringLiteral("https://api.anthropic.com/")))
        : transport(std::move(vendor))
    {
        ai.emplace(
            QList<std::shared_ptr<const AIProvider>>{
                std::make_shared<AnthropicProvider>(transport, base),
                std::make_shared<OpenAIProvider>(transport, QUrl(QStringLiteral("https://api.openai.com/")))},
            SecretWorker::make(secrets));
        secrets->save(QStringLiteral("sk-ant"), QStringLiteral("apikey.anthropic"));
        // The cache's key comes through the same worker, as in the application; it is fetched here so
        // that a preparation restores cached analyses before its first turn of the event loop.
        cache = std::make_unique<AnalysisCache>(folder.path(), ai->keyStore());
        Testing::await(cache->ready(true));
        preferences = new PreferencesStore(defaults, owner.get());
        preferences->ai()->setProvider(AIProviderKind::anthropic, AISettingsStore::Task::classification);
        flow = new FlowModel(std::move(items), owner.get());
        model = new AnalysisModel([this] { return now; }, owner.get());
    }

    HeldTransport& held() { return static_cast<HeldTransport&>(*transport); }

    // Ends the held call for the `n`th pending item, whatever the order in which the calls came.
    bool releaseCallOf(int n)
    {
        const QString subject = item(n).subject;
        return held().releaseWhere(
            [&subject](const HTTPRequest& request) { return subjectOf(request) == subject; });
    }

    FlowContext ctx()
    {
        FlowContext c;
        c.owner = owner.get();
        c.ai = &*ai;
        c.preferences = preferences;
        c.analysisCache = cache.get();
        c.flowModel = flow;
        c.analysisModel = model;
        return c;
    }

    AnalysisModel::Request prepared()
    {
        model->prepare(ctx());
        // The key is looked up on the key store's thread.
        (void)QTest::qWaitFor([this] { return model->request() || model->setupError(); },
                              Testing::hangBoundMs);
        if (!model->request())
            throw std::runtime_error("no request");
        return *model->request();
    }

    WorkItem item(const QString& id) const
    {
        for (const WorkItem& w : flow->items()) {
            if (w.id == id)
                return w;
        }
        return {};
    }
    WorkItem item(int n) const { return item(pendingItem(n).id); }

    int today() const { return preferences->analysesToday(now); }
};

inline FlowAnalysis cachedAnalysis(const QString& summary)
{
    FlowAnalysis a;
    a.nature = MailNature::invoice;
    a.action = ExpectedAction::verify;
    a.urgency = Urgency::planned;
    a.reason = {QStringLiteral("Facture."), QString()};
    a.summary = summary;
    return a;
}

inline bool ended(const AnalysisModel::Phase& phase)
{
    return phase.kind() == AnalysisModel::Phase::Kind::finished ||
           phase.kind() == AnalysisModel::Phase::Kind::cancelled;
}

} // namespace Corvelle::AnalysisFixtures
