/*
 * Decides whether an account edit deletes its stored key: always on a provider change, otherwise
 * only when leaving apiKey.
 */
#include "domain/CredentialLifecycle.h"

namespace tallyvane {

bool CredentialLifecycle::shouldDeleteCredential(
    ConnectionMode previousMode, ConnectionMode newMode, bool providerChanged)
{
    if (providerChanged)
        return true;
    return previousMode == ConnectionMode::apiKey && newMode != ConnectionMode::apiKey;
}

} // namespace tallyvane
