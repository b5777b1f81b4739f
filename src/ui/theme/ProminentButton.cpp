#include "ui/theme/ProminentButton.h"

#include "ui/theme/Palette.h"
#include "ui/theme/Typography.h"

#include <QPainter>

namespace tallyvane {

namespace {

constexpr int kPaddingH = 14;
constexpr int kPaddingV = 6;
constexpr qreal kRadius = 7;
constexpr int kPressedDarker = 115;
constexpr qreal kDisabledOpacity = 0.4;
constexpr qreal kFocusRingWidth = 2;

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
    const QString shown = QString(text()).replace(QStringLiteral("&&"), QStringLiteral("&"));
    return QSize(metrics.horizontalAdvance(shown) + 2 * kPaddingH, metrics.height() + 2 * kPaddingV);
}

QSize ProminentButton::minimumSizeHint() const
{
    return sizeHint();
}

void ProminentButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = isDown() ? Palette::accent().darker(kPressedDarker) : Palette::accent();
    if (!isEnabled())
        fill = Palette::withOpacity(fill, kDisabledOpacity);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setPen(hasFocus() ? QPen(Palette::withOpacity(Palette::accent(), 0.5), kFocusRingWidth) : QPen(Qt::NoPen));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, kRadius, kRadius);
    painter.setPen(Qt::white);
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextShowMnemonic, text());
}

} // namespace tallyvane
