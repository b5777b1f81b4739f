/*
 * Collects the parameters of a test ProviderAccount. The constructor sets the provider, a label of
 * the provider's display name followed by " account", and the creation time. Each setter
 * overwrites one field and returns the builder for chaining, and build makes an account from the
 * parameters as they stand.
 */
#include "support/AccountBuilder.h"

namespace tallyvane::test {

AccountBuilder::AccountBuilder(AIProvider provider, Instant createdAt)
{
    m_parameters.provider = provider;
    m_parameters.label = displayName(provider) + QStringLiteral(" account");
    m_parameters.createdAt = createdAt;
}

AccountBuilder &AccountBuilder::label(const QString &label)
{
    m_parameters.label = label;
    return *this;
}

AccountBuilder &AccountBuilder::mode(ConnectionMode mode)
{
    m_parameters.connectionMode = mode;
    return *this;
}

AccountBuilder &AccountBuilder::kind(AccountKind kind)
{
    m_parameters.accountKind = kind;
    return *this;
}

AccountBuilder &AccountBuilder::sample(bool sample)
{
    m_parameters.sampleDataEnabled = sample;
    return *this;
}

AccountBuilder &AccountBuilder::createdAt(Instant createdAt)
{
    m_parameters.createdAt = createdAt;
    return *this;
}

std::shared_ptr<ProviderAccount> AccountBuilder::build() const
{
    // Each call creates a separate account from the same parameters, so one builder can produce
    // several alike.
    return ProviderAccount::create(m_parameters);
}

} // namespace tallyvane::test
