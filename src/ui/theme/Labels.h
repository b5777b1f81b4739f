#pragma once

#include "ui/theme/Typography.h"

#include <QColor>
#include <QString>

#include <optional>

class QLabel;
class QWidget;

namespace tallyvane::Labels {

// Every label of the app shows its text as plain text, never as markup: names and notes come from users and
// providers.
QLabel *plain(const QString &text, TextStyle style, const QColor &color,
    std::optional<QFont::Weight> weight = std::nullopt, QWidget *parent = nullptr);
// The same, wrapped at words (a WrappedLabel).
QLabel *wrapped(const QString &text, TextStyle style, const QColor &color,
    std::optional<QFont::Weight> weight = std::nullopt, QWidget *parent = nullptr);

// Sets the text colour through the widget's palette, the one place widgets read it from; the widget keeps that
// colour wherever it sits, inside a button too.
void setColor(QWidget *widget, const QColor &color);
QColor color(const QWidget *widget);

} // namespace tallyvane::Labels
