/*
 * Draws a flat push button as bare text in one fixed colour, sized to that text plus padding, with
 * an accent ring when it has focus. Painting is done entirely here: text is dimmed when disabled
 * or pressed, and sizeHint and minimumSizeHint agree, so with a fixed size policy the button keeps
 * exactly its text size.
 */
#include "ui/onboarding/LinkButton.h"

#include "ui/theme/ActionText.h"
#include "ui/theme/Palette.h"

#include <QPainter>

namespace tallyvane {

namespace {

constexpr qreal kRingRadius = 5;
constexpr qreal kPressedOpacity = 0.6;

} // namespace

LinkButton::LinkButton(const QString &text, TextStyle style, const QColor &color, QWidget *parent)
    : QPushButton(ActionText::escaped(text), parent)
    , m_color(color)
{
    setFlat(true);
    setAccessibleName(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    Typography::apply(this, style);
}

QSize LinkButton::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    // Under TextShowMnemonic a doubled "&&" is drawn as one "&", so "A && B" is measured as "A &
    // B" to match the drawn width.
    const QString shown = QString(text()).replace(QStringLiteral("&&"), QStringLiteral("&"));
    return QSize(metrics.horizontalAdvance(shown) + 2 * kPaddingH, metrics.height() + 2 * kPaddingV);
}

QSize LinkButton::minimumSizeHint() const
{
    // The minimum is the same as the hint, so a layout never squeezes the text.
    return sizeHint();
}

void LinkButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (hasFocus()) {
        // Inset by half the pen width so the whole 1.5-wide stroke, 0.75 on each side of the path,
        // stays inside the widget and is not clipped at the edge.
        const qreal half = kFocusRingWidth / 2;
        painter.setPen(QPen(Palette::accent(), kFocusRingWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), kRingRadius, kRingRadius);
    }
    QColor title = m_color;
    // Disabled takes precedence over pressed, so a disabled button never shows the pressed shade.
    if (!isEnabled())
        title = Palette::withOpacity(title, kDisabledOpacity);
    else if (isDown())
        title = Palette::withOpacity(title, kPressedOpacity);
    painter.setPen(title);
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextShowMnemonic, text());
}

} // namespace tallyvane
