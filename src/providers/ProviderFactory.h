#pragma once

#include "providers/ProviderContext.h"
#include "providers/UsageProvider.h"

#include <memory>

namespace tallyvane {

class ProviderAccount;

// Chooses the provider that serves an account; made afresh for every refresh.
class ProviderFactory {
public:
    ProviderFactory() = delete;

    // By connection mode: mock, manual, or for apiKey the OpenAI connector when the account is an OpenAI account
    // whose stored key is not empty (read from the keychain here, and only then); everything else, no stored key
    // included, is unsupported. Throws UsageProviderError::unreadableCredential when the key may be stored but the
    // keychain could not give it back.
    static std::unique_ptr<UsageProvider> make(const ProviderAccount &account, const ProviderContext &context = {});
};

} // namespace tallyvane
