/*
 * Turns a request's schema text into a JSON value on demand; the text is parsed again on each
 * call, and no result is kept.
 */
#include "Core/AI/AITypes.h"

#include "Core/Support/Json.h"

namespace Corvelle {

std::optional<QJsonValue> AIRequest::schemaObject() const
{
    if (!jsonSchema)
        return std::nullopt;
    const auto doc = Json::parseDocument(jsonSchema->toUtf8());
    if (!doc)
        return std::nullopt;
    if (doc->isObject())
        return QJsonValue(doc->object());
    if (doc->isArray())
        return QJsonValue(doc->array());
    return std::nullopt;
}

} // namespace Corvelle
