#pragma once

#include "domain/ProviderConnectionMetadata.h"
#include "providers/ProviderCapabilities.h"

#include <optional>

namespace tallyvane {

// The result of connecting an account: what can be reported, and whatever connecting detected.
struct ProviderConnection {
    ProviderCapabilities capabilities;
    std::optional<ProviderConnectionMetadata> metadata;

    bool operator==(const ProviderConnection &) const = default;
};

} // namespace tallyvane
