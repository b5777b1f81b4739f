#include "ui/onboarding/ChoiceCardButton.h"

#include "ui/components/AccessibleRoles.h"
#include "ui/theme/Palette.h"

#include <QLayout>
#include <QPainter>

namespace tallyvane {

ChoiceCardButton::ChoiceCardButton(const Look &look, QWidget *parent)
    : QAbstractButton(parent)
    , m_look(look)
{
    // One card of a choice of one: read as a radio button, not as the check box a checkable button would be.
    AccessibleRoles::setKind(this, AccessibleRoles::Kind::choiceOfOne);
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void ChoiceCardButton::setSelected(bool selected)
{
    setChecked(selected);
    update();
}

void ChoiceCardButton::nextCheckState()
{
    // The click is reported; whether the card becomes the selected one is the host's answer through setSelected.
}

QSize ChoiceCardButton::sizeHint() const
{
    return layout() ? layout()->sizeHint() : QSize();
}

QSize ChoiceCardButton::minimumSizeHint() const
{
    return layout() ? layout()->minimumSize() : QSize();
}

void ChoiceCardButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal half = m_look.outlineWidth / 2.0;
    const QRectF box = QRectF(rect()).adjusted(half, half, -half, -half);
    const bool selected = isChecked();
    painter.setBrush(selected ? Palette::withOpacity(Palette::accent(), m_look.selectedFillOpacity)
                              : Palette::withOpacity(Palette::text(), m_look.idleFillOpacity));
    painter.setPen(selected ? QPen(Palette::accent(), m_look.outlineWidth) : QPen(Qt::NoPen));
    painter.drawRoundedRect(box, m_look.radius, m_look.radius);
    if (hasFocus()) {
        // The keyboard position, drawn inside the outline so both stay visible.
        QPen focusPen(Palette::withOpacity(Palette::accent(), kFocusOpacity), 1, Qt::DashLine);
        painter.setPen(focusPen);
        painter.setBrush(Qt::NoBrush);
        const QRectF inner = box.adjusted(kFocusInset, kFocusInset, -kFocusInset, -kFocusInset);
        painter.drawRoundedRect(inner, m_look.radius - kFocusInset, m_look.radius - kFocusInset);
    }
}

} // namespace tallyvane
