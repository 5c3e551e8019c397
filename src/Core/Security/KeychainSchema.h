#pragma once

#include <libsecret/secret.h>

namespace Corvelle {

// The libsecret schema of the keychain's items: generic passwords carrying the string attributes
// "service" and "account".
const SecretSchema* keychainSchema();

} // namespace Corvelle
