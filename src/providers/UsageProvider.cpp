/*
 * The default connect awaits the subclass's validate and puts its capabilities into an otherwise
 * empty connection.
 */
#include "providers/UsageProvider.h"

namespace tallyvane {

UsageProvider::~UsageProvider() = default;

QCoro::Task<ProviderConnection> UsageProvider::connect(std::shared_ptr<ProviderAccount> account)
{
    ProviderConnection connection;
    connection.capabilities = co_await validate(std::move(account));
    co_return connection;
}

} // namespace tallyvane
