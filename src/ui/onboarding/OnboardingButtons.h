#pragma once

#include "ui/theme/Typography.h"

#include <QString>

class QPushButton;
class QWidget;

namespace tallyvane::OnboardingButtons {

// The height of the wizard's large controls (the welcome page's buttons), taller than a standard button.
inline constexpr int kLargeControlHeight = 34;

// A borderless button whose text reads like a link, in the accent colour.
QPushButton *link(const QString &text, TextStyle style, QWidget *parent = nullptr);
// A borderless button whose text is in the title colour.
QPushButton *borderless(const QString &text, QWidget *parent = nullptr);
// The quiet bordered button: a light rounded fill and an outline around a padded title.
QPushButton *bordered(const QString &text, QWidget *parent = nullptr);
// Gives a button the large control size.
void makeLarge(QPushButton *button);

} // namespace tallyvane::OnboardingButtons
