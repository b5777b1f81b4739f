/*
 * Converts wizard pages to their positions and header labels, and converts stored integers back to
 * pages. `pageFromRaw` relies on the enum values running without gaps from `welcome` to `ready`.
 */
#include "workspace/onboarding/OnboardingPage.h"

namespace tallyvane {

int pageNumber(OnboardingPage page)
{
    return static_cast<int>(page);
}

QString pageLabel(OnboardingPage page)
{
    switch (page) {
    case OnboardingPage::welcome:
        return QStringLiteral("Welcome");
    case OnboardingPage::provider:
        return QStringLiteral("Choose provider");
    case OnboardingPage::name:
        return QStringLiteral("Name account");
    case OnboardingPage::connection:
        return QStringLiteral("Choose updates");
    case OnboardingPage::ready:
        return QStringLiteral("Ready");
    }
    // Reached only for a value outside the enum, which gets an empty label.
    return {};
}

std::optional<OnboardingPage> pageFromRaw(qint64 raw)
{
    // For example, -1 or 5 gives nothing, and 3 gives `connection`.
    if (raw < pageNumber(OnboardingPage::welcome) || raw > pageNumber(OnboardingPage::ready))
        return std::nullopt;
    return static_cast<OnboardingPage>(raw);
}

} // namespace tallyvane
