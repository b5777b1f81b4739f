#pragma once

#include "ui/theme/Typography.h"

#include <QString>

class QPushButton;
class QWidget;

namespace tallyvane::OnboardingButtons {

// A borderless button whose text reads like a link, in the accent colour.
QPushButton *link(const QString &text, TextStyle style, QWidget *parent = nullptr);
// The standard bordered push button.
QPushButton *bordered(const QString &text, QWidget *parent = nullptr);

} // namespace tallyvane::OnboardingButtons
