#pragma once

#include "domain/ConnectionMode.h"

namespace tallyvane {

// Whether an edit of an account must remove the API key stored for it.
class CredentialLifecycle {
public:
    CredentialLifecycle() = delete;

    // A key never outlives a change of provider, and leaving the API-key mode removes it.
    static bool shouldDeleteCredential(ConnectionMode previousMode, ConnectionMode newMode, bool providerChanged);
};

} // namespace tallyvane
