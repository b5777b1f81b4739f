#include "providers/ProviderFactory.h"

#include "platform/KeychainError.h"
#include "platform/KeychainStore.h"
#include "providers/ManualUsageProvider.h"
#include "providers/MockUsageProvider.h"
#include "providers/OpenAIUsageProvider.h"
#include "providers/UnsupportedUsageProvider.h"
#include "providers/UsageProviderError.h"
#include "store/ProviderAccount.h"

namespace tallyvane {

std::unique_ptr<UsageProvider> ProviderFactory::make(const ProviderAccount &account, const ProviderContext &context)
{
    const AIProvider provider = account.provider();
    switch (account.connectionMode()) {
    case ConnectionMode::mock:
        return std::make_unique<MockUsageProvider>(provider, context);
    case ConnectionMode::manual:
        return std::make_unique<ManualUsageProvider>(provider, context);
    case ConnectionMode::apiKey:
        if (provider == AIProvider::openAI) {
            // A key that may be stored but cannot be read is never taken for none: the account would read as one
            // no API serves, and be saved so.
            std::optional<QString> key;
            try {
                key = KeychainStore::lookUp(account.secretReference());
            } catch (const KeychainError &error) {
                throw UsageProviderError::unreadableCredential(error);
            }
            // Exactly as stored: a key of blanks is still a key, and the API decides.
            if (key && !key->isEmpty())
                return std::make_unique<OpenAIUsageProvider>(*key, context);
        }
        break;
    case ConnectionMode::browser:
        break;
    }
    return std::make_unique<UnsupportedUsageProvider>(provider);
}

} // namespace tallyvane
