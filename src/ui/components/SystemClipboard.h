#pragma once

#include "ui/components/Clipboard.h"

namespace tallyvane {

// The application's clipboard.
class SystemClipboard final : public Clipboard {
public:
    std::optional<QString> text() const override;
};

} // namespace tallyvane
