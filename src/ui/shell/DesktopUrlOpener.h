#pragma once

#include "workspace/UrlOpener.h"

namespace tallyvane {

// Opens addresses in the user's default browser through the desktop.
class DesktopUrlOpener final : public UrlOpener {
public:
    void open(const QUrl &url) override;
};

} // namespace tallyvane
