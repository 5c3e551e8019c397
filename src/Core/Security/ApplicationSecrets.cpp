/*
 * Builds a new secret store on each call, chosen by the environment.
 */
#include "Core/Security/ApplicationSecrets.h"

#include "Core/Security/KeychainService.h"

#include <QtGlobal>

namespace Corvelle {

std::shared_ptr<SecretStore> makeApplicationSecretStore()
{
    // Presence alone counts: a variable set to an empty value also selects memory.
    if (qEnvironmentVariableIsSet("XCTestConfigurationFilePath"))
        return std::make_shared<InMemorySecretStore>();
    return std::make_shared<KeychainService>();
}

} // namespace Corvelle
