/*
 * Draws the wizard's progress row. setFilled stores the count and the reader name, then repaints;
 * paintEvent divides the current width evenly among the capsules and colours the first m_filled of
 * them with the accent.
 */
#include "ui/onboarding/StepCapsules.h"

#include "ui/components/ReaderText.h"
#include "ui/theme/Palette.h"

#include <QPainter>

namespace tallyvane {

StepCapsules::StepCapsules(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void StepCapsules::setFilled(int filled, const QString &accessibleName)
{
    m_filled = filled;
    ReaderText::setName(this, accessibleName);
    update();
}

QSize StepCapsules::sizeHint() const
{
    // Ideal width is 5 × 40 + 4 × 6 = 224 by 5 pixels.
    return QSize(kCount * kIdealCapsuleWidth + (kCount - 1) * kSpacing, kHeight);
}

QSize StepCapsules::minimumSizeHint() const
{
    // Each capsule gets at least twice its height: 5 × 10 + 4 × 6 = 74.
    return QSize(kCount * kHeight * 2 + (kCount - 1) * kSpacing, kHeight);
}

void StepCapsules::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Capsules follow the actual width, so 224 pixels gives (224 − 24) / 5 = 40 each. A count of 5
    // or more fills them all, and 0 or less fills none.
    const qreal width = (this->width() - (kCount - 1) * kSpacing) / static_cast<qreal>(kCount);
    const qreal top = (height() - kHeight) / 2.0;
    for (int i = 0; i < kCount; ++i) {
        painter.setBrush(i < m_filled ? Palette::accent() : Palette::withOpacity(Palette::text(), kEmptyOpacity));
        const QRectF capsule(i * (width + kSpacing), top, width, kHeight);
        painter.drawRoundedRect(capsule, kHeight / 2.0, kHeight / 2.0);
    }
}

} // namespace tallyvane
