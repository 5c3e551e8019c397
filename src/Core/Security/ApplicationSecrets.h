#pragma once

#include "Core/Security/SecretStore.h"

#include <memory>

namespace Corvelle {

// The secret store the application hands to its services: the keychain, except in a test run
// (the test-run marker XCTestConfigurationFilePath is set), where a fresh in-memory store keeps
// every test away from the user's keyring.
std::shared_ptr<SecretStore> makeApplicationSecretStore();

} // namespace Corvelle
