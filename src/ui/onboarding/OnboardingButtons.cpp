#include "ui/onboarding/OnboardingButtons.h"

#include "ui/theme/ActionText.h"
#include "ui/theme/Labels.h"
#include "ui/theme/Palette.h"

#include <QPushButton>

namespace tallyvane::OnboardingButtons {

QPushButton *link(const QString &text, TextStyle style, QWidget *parent)
{
    auto *button = new QPushButton(ActionText::escaped(text), parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setAccessibleName(text);
    Typography::apply(button, style);
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, Palette::accent());
    button->setPalette(palette);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

QPushButton *bordered(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(ActionText::escaped(text), parent);
    button->setAccessibleName(text);
    Typography::apply(button, TextStyle::body);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

} // namespace tallyvane::OnboardingButtons
