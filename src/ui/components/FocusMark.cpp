/*
 * Draws an accent-coloured rounded ring over a target widget while that widget holds the focus.
 * The mark is a child of the target: it widens the target's margins by kRoom so the ring falls
 * outside its content, covers the target's rect, and filters the target's events to follow its
 * size and focus.
 */
#include "ui/components/FocusMark.h"

#include "ui/theme/Palette.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace tallyvane {

namespace {

constexpr qreal kRingWidth = 2;
constexpr qreal kRingRadius = 5;

} // namespace

FocusMark *FocusMark::attach(QWidget *target)
{
    return new FocusMark(target);
}

FocusMark::FocusMark(QWidget *target)
    : QWidget(target)
    , m_target(target)
{
    setObjectName(QStringLiteral("focusMark"));
    // Clicks pass through to the target beneath, and the mark itself never takes the focus it
    // marks.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    const QMargins margins = target->contentsMargins();
    target->setContentsMargins(margins + QMargins(kRoom, kRoom, kRoom, kRoom));
    setGeometry(target->rect());
    setVisible(target->hasFocus());
    target->installEventFilter(this);
}

bool FocusMark::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_target) {
        switch (event->type()) {
        case QEvent::Resize:
            setGeometry(m_target->rect());
            break;
        case QEvent::FocusIn:
            setGeometry(m_target->rect());
            // Raised above the target's other children, which may have been added after the mark.
            raise();
            show();
            break;
        case QEvent::FocusOut:
            hide();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FocusMark::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half the pen width so the stroke lies wholly inside the widget instead of half
    // clipped at its edge.
    const qreal inset = kRingWidth / 2;
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), kRingRadius, kRingRadius);
    painter.setPen(QPen(Palette::accent(), kRingWidth));
    painter.drawPath(path);
}

} // namespace tallyvane
