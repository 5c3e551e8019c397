#pragma once

// A vendor on the loopback server for the AI settings tests: OpenAI and Anthropic clients over the
// real transport at the server's address, an AI service over a given secret store, and the AI
// settings over in-memory defaults.

#include "Core/AI/AIService.h"
#include "Core/AI/AnthropicProvider.h"
#include "Core/AI/OpenAIProvider.h"
#include "Core/AI/URLSessionTransport.h"
#include "Core/Persistence/AISettingsStore.h"
#include "Core/Persistence/Defaults.h"
#include "support/LoopbackHttpServer.h"

#include <QByteArray>
#include <memory>

namespace SettingsTesting {

// An OpenAI model list with the given ids, newest first.
inline QByteArray openAIModels(const QList<QByteArray>& ids)
{
    QByteArray entries;
    int created = int(ids.size());
    for (const QByteArray& id : ids) {
        if (!entries.isEmpty())
            entries += ',';
        entries +=
            "{\"id\":\"" + id + "\",\"object\":\"model\",\"created\":" + QByteArray::number(created--) + '}';
    }
    return "{\"object\":\"list\",\"data\":[" + entries + "]}";
}

inline const QByteArray openAIKeyRefused =
    R"({"error":{"message":"Incorrect API key provided","type":"invalid_request_error","code":"invalid_api_key"}})";

struct Vendor
{
    LoopbackHttpServer server;
    std::shared_ptr<Corvelle::SecretStore> secrets;
    Corvelle::AIService ai;

    explicit Vendor(
        std::shared_ptr<Corvelle::SecretStore> store = std::make_shared<Corvelle::InMemorySecretStore>(),
        std::chrono::milliseconds keyStoreLimit = Corvelle::SecretWorker::defaultTimeLimit)
        : secrets(store),
          ai({std::make_shared<Corvelle::OpenAIProvider>(std::make_shared<Corvelle::URLSessionTransport>(),
                                                         server.baseUrl()),
              std::make_shared<Corvelle::AnthropicProvider>(std::make_shared<Corvelle::URLSessionTransport>(),
                                                            server.baseUrl())},
             Corvelle::SecretWorker::make(std::move(store), keyStoreLimit))
    {
    }

    // Two models listed, "gpt-5.5" looked up.
    void answerListing(int delayMs = 0)
    {
        LoopbackHttpServer::Route list{200, {}, openAIModels({"gpt-5.5", "gpt-5.6-luna"})};
        list.delayMs = delayMs;
        server.setRoute("/v1/models", list);
        LoopbackHttpServer::Route lookup{200, {}, R"({"id":"gpt-5.5","object":"model","created":1})"};
        lookup.delayMs = delayMs;
        server.setRoute("/v1/models/gpt-5.5", lookup);
    }

    int requestsTo(const QByteArray& target) const
    {
        int count = 0;
        for (const auto& request : server.received)
            count += request.target == target ? 1 : 0;
        return count;
    }
};

} // namespace SettingsTesting
