#pragma once

#include <QString>

#include <optional>

namespace tallyvane {

// Read access to the desktop's clipboard, behind an interface so views can be tested without touching the real one.
class Clipboard {
public:
    virtual ~Clipboard();
    // The clipboard's plain text, or nothing when it holds none.
    virtual std::optional<QString> text() const = 0;
};

} // namespace tallyvane
