#pragma once

#include "domain/AIProvider.h"
#include "domain/UsageSnapshot.h"
#include "providers/DateInterval.h"
#include "providers/ProviderCapabilities.h"
#include "providers/ProviderConnection.h"

#include <QCoroTask>

#include <memory>

namespace tallyvane {

class ProviderAccount;

// A source of usage numbers for the accounts of one AI provider.
//
// Operations run on the main thread and suspend only at their awaits. A failure is thrown: a UsageProviderError, or
// a NetworkError or ResponseDecodingError passed through unchanged; never a result that stands for failure.
// The provider must outlive the tasks it returns; the account is kept alive by the task.
class UsageProvider {
public:
    virtual ~UsageProvider();

    virtual AIProvider provider() const = 0;

    // Whether the account can be served, and what can be reported for it.
    virtual QCoro::Task<ProviderCapabilities> validate(std::shared_ptr<ProviderAccount> account) = 0;

    // The account's usage over the range, as one snapshot. A provider may ignore the range.
    virtual QCoro::Task<UsageSnapshot> fetchUsage(std::shared_ptr<ProviderAccount> account, DateInterval range) = 0;

    // Tests the connection. By default: validate(), and a connection without metadata.
    virtual QCoro::Task<ProviderConnection> connect(std::shared_ptr<ProviderAccount> account);
};

} // namespace tallyvane
