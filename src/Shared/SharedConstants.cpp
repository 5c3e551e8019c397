#include "Shared/SharedConstants.h"

namespace Corvelle::SharedConstants {

QString rawValue(Intent intent)
{
    switch (intent) {
    case Intent::composeAssistant:
        return QStringLiteral("compose");
    }
    return {};
}

std::optional<Intent> intentFromRawValue(QStringView raw)
{
    if (raw == QLatin1StringView("compose"))
        return Intent::composeAssistant;
    return std::nullopt;
}

} // namespace Corvelle::SharedConstants
