/*
 * Draws a push button as a rounded accent-coloured capsule with white text and an optional leading
 * icon, sized from its text rather than by the style. sizeHint() adds fixed paddings to the text's
 * advance and the icon, and minimumSizeHint() returns the same, so layouts cannot squeeze it below
 * its content. paintEvent() darkens the fill while pressed, fades it when disabled, adds an inner
 * white ring on focus and centres the icon and title as one group.
 */
#include "ui/theme/ProminentButton.h"

#include "ui/theme/Palette.h"
#include "ui/theme/Typography.h"

#include <QPainter>

#include <algorithm>

namespace tallyvane {

namespace {

constexpr int kPaddingH = 14;
constexpr int kPaddingV = 6;
constexpr qreal kRadius = 7;
constexpr int kPressedDarker = 115;
constexpr qreal kDisabledOpacity = 0.4;
constexpr qreal kFocusRingWidth = 1.5;
constexpr qreal kFocusRingInset = 2.5;
constexpr qreal kFocusRingOpacity = 0.9;
constexpr int kIconSpacing = 5;

} // namespace

ProminentButton::ProminentButton(const QString &text, QWidget *parent)
    : QPushButton(text, parent)
{
    Typography::apply(this, TextStyle::body, QFont::DemiBold);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ProminentButton::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    // "&&" draws as a single "&", so it is measured as one.
    const QString shown = QString(text()).replace(QStringLiteral("&&"), QStringLiteral("&"));
    const int iconWidth = icon().isNull() ? 0 : iconSize().width() + kIconSpacing;
    // Example: a 60 px text with no icon gives 60 + 28 = 88 wide; a 16 px icon adds 21 more.
    return QSize(iconWidth + metrics.horizontalAdvance(shown) + 2 * kPaddingH,
        std::max(metrics.height(), icon().isNull() ? 0 : iconSize().height()) + 2 * kPaddingV);
}

QSize ProminentButton::minimumSizeHint() const
{
    return sizeHint();
}

void ProminentButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // QColor::darker(115) divides the brightness by 1.15 for the pressed look.
    QColor fill = isDown() ? Palette::accent().darker(kPressedDarker) : Palette::accent();
    if (!isEnabled())
        fill = Palette::withOpacity(fill, kDisabledOpacity);
    // The capsule is inset one pixel on each side, keeping its antialiased edge inside rect().
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(box, kRadius, kRadius);
    if (hasFocus()) {
        // A light ring inside the fill: a ring in the accent colour around an accent fill could not be told apart.
        painter.setPen(QPen(Palette::withOpacity(Qt::white, kFocusRingOpacity), kFocusRingWidth));
        painter.setBrush(Qt::NoBrush);
        // The radius shrinks by the inset, 7 - 2.5 = 4.5, so the ring follows the fill's curve.
        painter.drawRoundedRect(box.adjusted(kFocusRingInset, kFocusRingInset, -kFocusRingInset, -kFocusRingInset),
            kRadius - kFocusRingInset, kRadius - kFocusRingInset);
    }
    painter.setPen(Qt::white);
    if (icon().isNull()) {
        // Without an icon the title is centred; TextShowMnemonic turns "&x" into an underlined x.
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextShowMnemonic, text());
        return;
    }
    // The symbol leads the title; both sit centred as one group.
    const QString shown = QString(text()).replace(QStringLiteral("&&"), QStringLiteral("&"));
    const QSize symbol = iconSize();
    const int groupWidth = symbol.width() + kIconSpacing + fontMetrics().horizontalAdvance(shown);
    // Example: width 120 with a 16 px icon and 60 px text gives a group of 81, starting at 19.
    const int left = (width() - groupWidth) / 2;
    const QRect symbolRect(left, (height() - symbol.height()) / 2, symbol.width(), symbol.height());
    icon().paint(&painter, symbolRect, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
    // The title starts after the icon and spacing, left-aligned, so the pair stays together.
    const QRect textRect(symbolRect.right() + 1 + kIconSpacing, 0, width(), height());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, text());
}

} // namespace tallyvane
