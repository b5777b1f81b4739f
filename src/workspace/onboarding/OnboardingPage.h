#pragma once

#include <QString>

#include <optional>

namespace tallyvane {

// The wizard's five pages, in the order they are walked; the raw value is the position and is what a saved draft
// keeps.
enum class OnboardingPage { welcome = 0, provider = 1, name = 2, connection = 3, ready = 4 };

// Zero-based position; the header shows it plus one.
int pageNumber(OnboardingPage page);
// "Welcome", "Choose provider", "Name account", "Choose updates", "Ready".
QString pageLabel(OnboardingPage page);
// Nothing for an integer that is no page.
std::optional<OnboardingPage> pageFromRaw(qint64 raw);

} // namespace tallyvane
