#pragma once

namespace tallyvane {

// The wizard's input fields that can be given keyboard focus.
enum class OnboardingFocusField { label, apiKey, shortUsed, shortLimit, weeklyUsed, weeklyLimit };

} // namespace tallyvane
