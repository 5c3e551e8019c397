#pragma once

#include "Core/AI/AIProvider.h"
#include "Core/AI/HTTPTransport.h"

#include <memory>

namespace Corvelle {

class Defaults;

// The client of a vendor over `transport`, sending to the API root that the settings give it
// (Vendor::baseAddress). When that setting is unusable, the client sends nothing: every call fails
// with the setting's AIError::unusableBaseURL.
std::shared_ptr<const AIProvider>
makeVendorClient(AIProviderKind kind, std::shared_ptr<HTTPTransport> transport, const Defaults& defaults);

} // namespace Corvelle
