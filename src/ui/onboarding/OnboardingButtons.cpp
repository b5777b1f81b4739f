/*
 * Factory functions for the wizard's buttons. link and borderless both build a LinkButton and
 * differ only in text style and colour. bordered builds a BorderedButton, and makeLarge only
 * raises a button's minimum height.
 */
#include "ui/onboarding/OnboardingButtons.h"

#include "ui/onboarding/LinkButton.h"
#include "ui/theme/ActionText.h"
#include "ui/theme/BorderedButton.h"
#include "ui/theme/Palette.h"

namespace tallyvane::OnboardingButtons {

QPushButton *link(const QString &text, TextStyle style, QWidget *parent)
{
    return new LinkButton(text, style, Palette::accent(), parent);
}

QPushButton *borderless(const QString &text, QWidget *parent)
{
    return new LinkButton(text, TextStyle::body, Palette::text(), parent);
}

QPushButton *bordered(const QString &text, QWidget *parent)
{
    // The visible title goes through ActionText::escaped, but the accessible name keeps the raw
    // text, so a screen reader hears it unchanged.
    auto *button = new BorderedButton(ActionText::escaped(text), BorderedButton::Role::normal, parent);
    button->setAccessibleName(text);
    return button;
}

void makeLarge(QPushButton *button)
{
    button->setMinimumHeight(kLargeControlHeight);
}

} // namespace tallyvane::OnboardingButtons
