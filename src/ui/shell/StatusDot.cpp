/*
 * Keeps a fixed-size dot whose fill colour and accessible name both follow the sync status;
 * setStatus does nothing for an unchanged status and otherwise renames and repaints.
 */
#include "ui/shell/StatusDot.h"

#include "ui/theme/Palette.h"

#include <QPainter>

namespace tallyvane {

StatusDot::StatusDot(SyncStatus status, QWidget *parent)
    : QWidget(parent)
    , m_status(status)
{
    setFixedSize(kDiameter, kDiameter);
    setAccessibleName(title(status));
}

void StatusDot::setStatus(SyncStatus status)
{
    if (m_status == status)
        return;
    m_status = status;
    setAccessibleName(title(status));
    update();
}

QSize StatusDot::sizeHint() const
{
    return QSize(kDiameter, kDiameter);
}

void StatusDot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::statusColor(m_status));
    // The ellipse fills the whole widget, so it is kDiameter across.
    painter.drawEllipse(QRectF(rect()));
}

} // namespace tallyvane
