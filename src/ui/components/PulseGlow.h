#pragma once

#include <QColor>
#include <QGraphicsEffect>

namespace tallyvane {

// A soft halo around a round widget that spills onto whatever lies behind it: the colour at full strength at the
// widget's edge, fading to nothing `radius` pixels further out. Unlike a blurred shadow, a wider glow is also a
// more visible one, so an urgent dot stands out next to the others rather than fading into the background.
class PulseGlow : public QGraphicsEffect {
    Q_OBJECT

public:
    explicit PulseGlow(QObject *parent = nullptr);

    void setGlow(const QColor &color, qreal radius);
    QColor color() const { return m_color; }
    qreal radius() const { return m_radius; }

    QRectF boundingRectFor(const QRectF &rect) const override;

protected:
    void draw(QPainter *painter) override;

private:
    QColor m_color;
    qreal m_radius = 0;
};

} // namespace tallyvane
