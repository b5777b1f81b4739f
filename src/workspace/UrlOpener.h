#pragma once

#include <QUrl>

namespace tallyvane {

// Opens a web address in the user's browser. Hosts pass the desktop's opener; tests pass one that records.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // The answer of the desktop, if any, is not the caller's concern: nothing is read back from the page.
    virtual void open(const QUrl &url) = 0;
};

} // namespace tallyvane
