#pragma once

#include "domain/AIProvider.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace tallyvane {

// The provider pages the editor opens for reference, and the note that explains why nothing is read from them.
class ProviderAuthentication {
public:
    ProviderAuthentication() = delete;

    static std::optional<QUrl> browserURL(AIProvider provider);
    static QString securityNote();
};

} // namespace tallyvane
