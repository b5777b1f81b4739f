/*
 * Defines the app's role colours as fixed RGB values and derives the others from them: the text
 * strengths and the separator by lowering text()'s alpha through withOpacity(), the material by
 * mixing white into the window background with blend(). tint() maps the domain's Tint values to
 * colours, and statusColor() and healthColor() route domain values through it.
 */
#include "ui/theme/Palette.h"

namespace tallyvane::Palette {

namespace {

constexpr qreal kSecondaryTextOpacity = 0.5;
constexpr qreal kTertiaryTextOpacity = 0.28;
constexpr qreal kMaterialOpacity = 0.75;
constexpr qreal kSeparatorOpacity = 0.10;

QColor blend(const QColor &over, const QColor &under, qreal opacity)
{
    // Each channel is mixed linearly and alpha is dropped, giving an opaque colour; example: white
    // over red 0xEC at 0.75 gives round(191.25 + 59) = 250.
    const auto mix = [opacity](int top, int bottom) { return qRound(top * opacity + bottom * (1.0 - opacity)); };
    return QColor(mix(over.red(), under.red()), mix(over.green(), under.green()), mix(over.blue(), under.blue()));
}

} // namespace

QColor green()
{
    return QColor(0x28, 0xCD, 0x41);
}

QColor orange()
{
    return QColor(0xFF, 0x95, 0x00);
}

QColor red()
{
    return QColor(0xFF, 0x3B, 0x30);
}

QColor accent()
{
    return QColor(0x00, 0x7A, 0xFF);
}

QColor cyan()
{
    return QColor(0x32, 0xAD, 0xE6);
}

QColor purple()
{
    return QColor(0xAF, 0x52, 0xDE);
}

QColor teal()
{
    return QColor(0x30, 0xB0, 0xC7);
}

QColor text()
{
    return QColor(0x1D, 0x1D, 0x1F);
}

QColor secondaryText()
{
    return withOpacity(text(), kSecondaryTextOpacity);
}

QColor tertiaryText()
{
    return withOpacity(text(), kTertiaryTextOpacity);
}

QColor windowBackground()
{
    return QColor(0xEC, 0xEC, 0xEE);
}

QColor material()
{
    return blend(Qt::white, windowBackground(), kMaterialOpacity);
}

QColor separator()
{
    return withOpacity(text(), kSeparatorOpacity);
}

QColor withOpacity(const QColor &color, qreal opacity)
{
    QColor result = color;
    // The colour's own alpha is scaled, so a translucent colour grows fainter still;
    // secondaryText() on the opaque text() ends at alpha 0.5.
    result.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    return result;
}

QColor tint(Tint tint)
{
    switch (tint) {
    case Tint::green:
        return green();
    case Tint::orange:
        return orange();
    case Tint::red:
        return red();
    case Tint::secondary:
        return secondaryText();
    }
    // Reached only by a value outside the listed cases, which falls back to secondary text.
    return secondaryText();
}

QColor statusColor(SyncStatus status)
{
    // The qualified name calls the domain's mapping to a Tint, not this function again.
    return tint(tallyvane::statusColor(status));
}

QColor healthColor(UsageHealth health)
{
    return tint(tallyvane::healthColor(health));
}

} // namespace tallyvane::Palette
