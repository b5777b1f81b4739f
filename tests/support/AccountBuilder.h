#pragma once

#include "store/ProviderAccount.h"

#include <memory>

namespace tallyvane::test {

// A test account in a few words: the provider's "<name> account" label, mock mode, a sample, created at
// `createdAt`; each setter changes one attribute.
class AccountBuilder {
public:
    explicit AccountBuilder(AIProvider provider, Instant createdAt);

    AccountBuilder &label(const QString &label);
    AccountBuilder &mode(ConnectionMode mode);
    AccountBuilder &kind(AccountKind kind);
    AccountBuilder &sample(bool sample);
    AccountBuilder &createdAt(Instant createdAt);

    const ProviderAccount::Parameters &parameters() const { return m_parameters; }
    std::shared_ptr<ProviderAccount> build() const;

private:
    ProviderAccount::Parameters m_parameters;
};

} // namespace tallyvane::test
