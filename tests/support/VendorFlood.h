#pragma once

// One vendor call against a flooding peer, made as the application makes it (the vendor client from
// makeVendorClient over its own URLSessionTransport), and the process's resident size around it.
// Shared by the transport's flooding test (through its child program) and the flooding benchmark.

#include "Core/AI/AIError.h"
#include "Core/AI/URLSessionTransport.h"
#include "Core/AI/VendorClients.h"
#include "Core/AI/VendorConstants.h"
#include "Core/Persistence/Defaults.h"
#include "support/AwaitTask.h"
#include "support/HangBound.h"

#include <QFile>
#include <QStringList>
#include <optional>

namespace VendorFlood {

enum class Call
{
    get,           // the bare transport
    post,          // the bare transport, with a body
    openAIListing, // the vendor clients from here on
    openAICompletion,
    anthropicListing,
    anthropicCompletion,
};

inline const QStringList& callNames()
{
    static const QStringList names{QStringLiteral("get"),
                                   QStringLiteral("post"),
                                   QStringLiteral("openai-list"),
                                   QStringLiteral("openai-complete"),
                                   QStringLiteral("anthropic-list"),
                                   QStringLiteral("anthropic-complete")};
    return names;
}

inline std::optional<Call> callNamed(const QString& name)
{
    const qsizetype index = callNames().indexOf(name);
    if (index < 0)
        return std::nullopt;
    return Call(index);
}

inline QString nameOf(Call call)
{
    return callNames().at(qsizetype(call));
}

// Makes `call` against the peer at `base`; the description of the error it ends with, or "" when it
// succeeds. A call still running at `deadlineMs` throws std::runtime_error.
inline QString run(Call call, const QUrl& base, int deadlineMs = Testing::hangBoundMs)
{
    using namespace Corvelle;
    try {
        if (call == Call::get || call == Call::post) {
            URLSessionTransport transport;
            HTTPRequest request;
            request.url = base.resolved(QUrl(QStringLiteral("flood")));
            request.headers.append({QByteArrayLiteral("x-api-key"), QByteArrayLiteral("sk-test")});
            if (call == Call::post) {
                request.method = "POST";
                request.headers.append(
                    {QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
                request.body = R"({"model":"m","input":"Bonjour"})";
            }
            Testing::await(transport.send(request, {}), deadlineMs);
            return {};
        }
        const bool openAI = call == Call::openAIListing || call == Call::openAICompletion;
        const AIProviderKind kind = openAI ? AIProviderKind::openAI : AIProviderKind::anthropic;
        InMemoryDefaults defaults;
        defaults.setValue(Vendor::baseURLKey(kind), base.toString());
        const auto client = makeVendorClient(kind, std::make_shared<URLSessionTransport>(), defaults);
        if (call == Call::openAIListing || call == Call::anthropicListing) {
            Testing::await(client->listModels(QStringLiteral("sk-test"), {}), deadlineMs);
        } else {
            AIRequest request;
            request.model = QStringLiteral("model-x");
            request.system = QStringLiteral("Réponds en JSON.");
            request.untrustedContent = QStringLiteral("Bonjour");
            request.maxOutputTokens = 4096;
            Testing::await(client->complete(request, QStringLiteral("sk-test"), {}), deadlineMs);
        }
        return {};
    } catch (const AIError& e) {
        return e.description();
    }
}

// A field of /proc/self/status in bytes (VmRSS, the resident size; VmHWM, its peak since the last
// resetPeak()); -1 when unknown.
inline qint64 statusBytes(const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(QByteArray(field + ':')))
            return line.mid(field.size() + 1).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return -1;
}

// Makes the peak resident size start again from the present one.
inline bool resetPeak()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
}

} // namespace VendorFlood
