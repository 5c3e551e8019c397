#include "Core/AI/HTTPTransport.h"

namespace Corvelle {

std::optional<QByteArray> HTTPResponse::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

} // namespace Corvelle
