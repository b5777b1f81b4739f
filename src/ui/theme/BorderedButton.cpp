/*
 * Paints a rounded, outlined push button whose title colour comes from its role and whose size is
 * its shown text plus fixed padding. Focus thickens and tints the outline, pressing tints the
 * fill, and disabling fades the title.
 */
#include "ui/theme/BorderedButton.h"

#include "ui/theme/Palette.h"
#include "ui/theme/Typography.h"

#include <QPainter>

namespace tallyvane {

namespace {

constexpr int kPaddingH = 12;
constexpr int kPaddingV = 5;
constexpr qreal kRadius = 7;
constexpr qreal kDisabledOpacity = 0.4;
constexpr qreal kPressedOpacity = 0.08;
constexpr qreal kOutlineOpacity = 0.18;
constexpr qreal kFocusRingWidth = 2;

} // namespace

BorderedButton::BorderedButton(const QString &text, Role role, QWidget *parent)
    : QPushButton(text, parent)
    , m_role(role)
{
    Typography::apply(this, TextStyle::body, QFont::Medium);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QColor BorderedButton::titleColor() const
{
    return m_role == Role::destructive ? Palette::red() : Palette::text();
}

QSize BorderedButton::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    // A doubled ampersand is drawn as one character, so the width is measured on the text as
    // shown.
    const QString shown = QString(text()).replace(QStringLiteral("&&"), QStringLiteral("&"));
    return QSize(metrics.horizontalAdvance(shown) + 2 * kPaddingH, metrics.height() + 2 * kPaddingV);
}

QSize BorderedButton::minimumSizeHint() const
{
    // With the fixed size policy, the button never gets less than its natural size.
    return sizeHint();
}

void BorderedButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The one-pixel inset keeps the outline's stroke, centred on the path, inside the widget; the
    // two-pixel focus ring just fits.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    const QColor outline = hasFocus() ? Palette::withOpacity(Palette::accent(), 0.5)
                                      : Palette::withOpacity(Palette::text(), kOutlineOpacity);
    painter.setPen(QPen(outline, hasFocus() ? kFocusRingWidth : 1));
    painter.setBrush(isDown() ? Palette::withOpacity(Palette::text(), kPressedOpacity) : Palette::material());
    painter.drawRoundedRect(box, kRadius, kRadius);
    QColor title = titleColor();
    if (!isEnabled())
        title = Palette::withOpacity(title, kDisabledOpacity);
    painter.setPen(title);
    // TextShowMnemonic underlines the letter after a single & and shows && as one &.
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextShowMnemonic, text());
}

} // namespace tallyvane
