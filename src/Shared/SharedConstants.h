#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace Corvelle {

// The contract with the Mail extension: its compose panel opens "corvelle://compose", whose host
// names the intent. Nothing else is shared between the two programs.
namespace SharedConstants {

enum class Intent
{
    composeAssistant, // "compose"
};

// The raw value the URL carries.
QString rawValue(Intent intent);
// The intent whose raw value is exactly `raw` (case and percent-encoding as written); none otherwise.
std::optional<Intent> intentFromRawValue(QStringView raw);

} // namespace SharedConstants

} // namespace Corvelle
