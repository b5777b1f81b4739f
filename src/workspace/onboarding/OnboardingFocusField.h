#pragma once

namespace tallyvane {

// Where the wizard can put the keyboard focus: its input fields, and `choice`, the page's chosen card (the provider,
// or the way of connecting).
enum class OnboardingFocusField { label, apiKey, shortUsed, shortLimit, weeklyUsed, weeklyLimit, choice };

} // namespace tallyvane
