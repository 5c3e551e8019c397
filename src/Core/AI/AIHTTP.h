#pragma once

#include "Core/AI/HTTPTransport.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace Corvelle::AIHTTP {

// Lets a 2xx status through; maps every other status, the vendor's error envelope and the
// "retry-after" header to exactly one AIError (thrown).
void validate(const QByteArray& body, const HTTPResponse& response, const std::optional<QString>& model);

// Refuses a key that cannot travel in an HTTP header as it is (a line break or any other control
// character would let it split or forge headers): throws AIError::invalidKey.
void checkKeyForHeader(const QString& apiKey);

// `base` with `path` appended (the base's own path kept, one "/" between them).
QUrl endpoint(const QUrl& base, const QString& path);

// "v1/models/" followed by the model identifier as one percent-encoded path segment. An identifier
// that cannot be a segment of its own ("", "." or "..") throws AIError::modelUnavailable naming it.
QString modelPath(const QString& model);

} // namespace Corvelle::AIHTTP
