#include "Core/AI/VendorConstants.h"

#include "Core/Persistence/Defaults.h"

namespace Corvelle::Vendor {

const QStringList& OpenAI::nonTextMarkers()
{
    static const QStringList markers{
        QStringLiteral("embedding"), QStringLiteral("whisper"),    QStringLiteral("tts"),
        QStringLiteral("dall-e"),    QStringLiteral("image"),      QStringLiteral("audio"),
        QStringLiteral("realtime"),  QStringLiteral("moderation"), QStringLiteral("transcribe"),
        QStringLiteral("sora"),      QStringLiteral("davinci"),    QStringLiteral("babbage"),
        QStringLiteral("search"),
    };
    return markers;
}

QString baseURLKey(AIProviderKind kind)
{
    return QStringLiteral("ai.baseURL.") + AIProviderKinds::rawValue(kind);
}

QUrl defaultBaseURL(AIProviderKind kind)
{
    switch (kind) {
    case AIProviderKind::openAI:
        return QUrl(QString(OpenAI::defaultBaseURL));
    case AIProviderKind::anthropic:
        return QUrl(QString(Anthropic::defaultBaseURL));
    }
    return {};
}

QUrl baseURL(AIProviderKind kind, const Defaults& defaults)
{
    if (const auto text = defaults.stringValue(baseURLKey(kind))) {
        const QUrl url(*text, QUrl::StrictMode);
        if (url.isValid() && !url.host().isEmpty() &&
            (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")))
            return url;
    }
    return defaultBaseURL(kind);
}

} // namespace Corvelle::Vendor
