/*
 * Decides which API root a vendor's requests go to, and builds the addresses of its console pages.
 * A root taken from the settings must parse strictly and then pass a check of scheme and host. A
 * setting that is present but fails does not fall back to the public root: it comes back as an
 * error, so a mistyped address cannot silently send requests elsewhere.
 */
#include "Core/AI/VendorConstants.h"

#include "Core/Persistence/Defaults.h"

#include <QHostAddress>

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

bool isUsableBaseURL(const QUrl& url)
{
    // A text without a scheme, such as "example.com/api", parses as a relative path with no host
    // and stops here.
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    return url.scheme() == QLatin1String("http") && isThisMachine(url.host());
}

bool isThisMachine(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

BaseAddress baseAddress(AIProviderKind kind, const Defaults& defaults)
{
    const QString key = baseURLKey(kind);
    if (!defaults.contains(key))
        return {defaultBaseURL(kind), std::nullopt};
    // A key that is present but yields no string skips this block and ends in the error below.
    if (const auto text = defaults.stringValue(key)) {
        // Strict: a space around the address, or any other stray character, makes it unusable.
        const QUrl url(*text, QUrl::StrictMode);
        if (isUsableBaseURL(url))
            return {url, std::nullopt};
    }
    return {QUrl(), AIError::unusableBaseURL(key)};
}

} // namespace Corvelle::Vendor

namespace Corvelle::AIConsole {

namespace {

// No trailing slash here, because the callers append paths that begin with one.
QString consoleHost(AIProviderKind provider)
{
    switch (provider) {
    case AIProviderKind::anthropic:
        return QStringLiteral("https://console.anthropic.com");
    case AIProviderKind::openAI:
        return QStringLiteral("https://platform.openai.com");
    }
    return {};
}

} // namespace

QUrl keys(AIProviderKind provider)
{
    const QString path = provider == AIProviderKind::anthropic ? QStringLiteral("/settings/keys")
                                                               : QStringLiteral("/api-keys");
    return QUrl(consoleHost(provider) + path);
}

QUrl billing(AIProviderKind provider)
{
    const QString path = provider == AIProviderKind::anthropic
                             ? QStringLiteral("/settings/billing")
                             : QStringLiteral("/settings/organization/billing/overview");
    return QUrl(consoleHost(provider) + path);
}

} // namespace Corvelle::AIConsole
