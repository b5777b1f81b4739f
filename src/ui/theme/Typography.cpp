/*
 * Maps each text style to a pixel size and a default weight, and builds the app's text-family font
 * from them, either to return or to set on a widget.
 */
#include "ui/theme/Typography.h"

#include <QWidget>

namespace tallyvane::Typography {

int pixelSize(TextStyle style)
{
    switch (style) {
    case TextStyle::largeTitle:
        return 26;
    case TextStyle::title:
        return 22;
    case TextStyle::title2:
        return 17;
    case TextStyle::title3:
        return 15;
    case TextStyle::headline:
    case TextStyle::body:
        return 13;
    case TextStyle::callout:
        return 12;
    case TextStyle::subheadline:
        return 11;
    case TextStyle::footnote:
    case TextStyle::caption:
    case TextStyle::caption2:
        return 10;
    }
    // Reached only by a value outside the listed styles, such as a cast integer; it gets the body
    // size.
    return 13;
}

QFont::Weight defaultWeight(TextStyle style)
{
    return style == TextStyle::headline ? QFont::DemiBold : QFont::Normal;
}

QFont font(TextStyle style, std::optional<QFont::Weight> weight)
{
    QFont result(QString::fromLatin1(kFamily));
    result.setPixelSize(pixelSize(style));
    // An explicit weight wins: headline with QFont::Normal gives 13 px regular instead of
    // semibold.
    result.setWeight(weight.value_or(defaultWeight(style)));
    return result;
}

void apply(QWidget *widget, TextStyle style, std::optional<QFont::Weight> weight)
{
    // A null widget is ignored.
    if (widget)
        widget->setFont(font(style, weight));
}

} // namespace tallyvane::Typography
