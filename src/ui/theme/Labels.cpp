#include "ui/theme/Labels.h"

#include "ui/theme/PlainLabel.h"
#include "ui/theme/WrappedLabel.h"

#include <QLabel>
#include <QPalette>

namespace tallyvane::Labels {

QLabel *plain(
    const QString &text, TextStyle style, const QColor &color, std::optional<QFont::Weight> weight, QWidget *parent)
{
    auto *label = new PlainLabel(text, parent);
    Typography::apply(label, style, weight);
    setColor(label, color);
    return label;
}

QLabel *wrapped(
    const QString &text, TextStyle style, const QColor &color, std::optional<QFont::Weight> weight, QWidget *parent)
{
    auto *label = new WrappedLabel(text, parent);
    Typography::apply(label, style, weight);
    setColor(label, color);
    return label;
}

void setColor(QWidget *widget, const QColor &color)
{
    if (!widget)
        return;
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
    // A widget without a foreground role of its own derives one from its background: inside a button that is the
    // button's text colour, which would hide the colour set here.
    widget->setForegroundRole(QPalette::WindowText);
}

QColor color(const QWidget *widget)
{
    return widget ? widget->palette().color(QPalette::WindowText) : QColor();
}

} // namespace tallyvane::Labels
