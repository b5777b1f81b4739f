#pragma once

#include <QColor>
#include <QWidget>

namespace tallyvane {

// A container that paints its own background: a fill in a rounded rectangle with a 1 px outline. Cards, tiles,
// panels and capsules are all one of these with a layout inside.
class RoundedBox : public QWidget {
    Q_OBJECT

public:
    // A radius of kCapsule rounds the short sides fully, whatever the height.
    static constexpr qreal kCapsule = -1;

    struct Look {
        QColor fill;
        qreal radius = 0;
        QColor outline = Qt::transparent;
    };

    // The looks the app reuses: the card "material" with its outline, a quiet panel inside a card, a tinted tile.
    static Look material(qreal radius);
    static Look panel(qreal radius);
    static Look tinted(const QColor &color, qreal opacity, qreal radius);

    explicit RoundedBox(const Look &look, QWidget *parent = nullptr);

    const Look &look() const { return m_look; }
    void setLook(const Look &look);
    // The radius actually drawn at the current size (a capsule's depends on the height).
    qreal effectiveRadius() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Look m_look;
};

} // namespace tallyvane
