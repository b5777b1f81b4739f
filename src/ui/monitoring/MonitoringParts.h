#pragma once

#include "ui/theme/Typography.h"

#include <QColor>
#include <QString>

#include <optional>

class QBoxLayout;
class QWidget;

namespace tallyvane {

class ElidedLabel;
struct UsageWindow;

// Small building blocks the monitoring views share.
namespace MonitoringParts {

// A one-line label that cuts its text with "…", in a text style and colour.
ElidedLabel *elided(
    const QString &text, TextStyle style, const QColor &color, std::optional<QFont::Weight> weight = std::nullopt);

// A symbol followed by a text, both in the colour; the text is cut to one line when `elide` is set.
QWidget *symbolLabel(const QString &symbol, const QString &text, TextStyle style, const QColor &color,
    std::optional<QFont::Weight> weight = std::nullopt, bool elide = true);

// A layout without margins with the given spacing.
QBoxLayout *column(QWidget *parent, int spacing);
QBoxLayout *row(QWidget *parent, int spacing);

// A window with a limit: its bar in `barTint`, and below it the remaining amount beside "of <limit>" in
// `lineColor`, added to `stack`.
void addLimitBar(QBoxLayout *stack, const UsageWindow &window, const QColor &barTint, const QColor &lineColor);

// Each word's first letter in upper case and the rest in lower case: "USD" reads "Usd".
QString capitalizedWords(const QString &text);

} // namespace MonitoringParts

} // namespace tallyvane
