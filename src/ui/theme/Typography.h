#pragma once

#include <QFont>

#include <optional>

class QWidget;

namespace tallyvane {

// The app's text styles, from the largest heading down to the smallest caption.
enum class TextStyle {
    largeTitle,
    title,
    title2,
    title3,
    headline,
    body,
    callout,
    subheadline,
    footnote,
    caption,
    caption2
};

namespace Typography {

inline constexpr const char *kFamily = "Inter";

int pixelSize(TextStyle style);
// Headline is the one style that is semibold by itself; every other style is regular unless a view asks otherwise.
QFont::Weight defaultWeight(TextStyle style);
QFont font(TextStyle style, std::optional<QFont::Weight> weight = std::nullopt);
void apply(QWidget *widget, TextStyle style, std::optional<QFont::Weight> weight = std::nullopt);

} // namespace Typography

} // namespace tallyvane
