#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <QWidget>

namespace tallyvane {

// The welcome page's hero: two rings and a soft disc around the app's mark. The middle ring turns with `rotation`;
// a gap in it makes the turn visible. Read out as one image, "Tallyvane".
//
// Only the middle ring moves, so only it is drawn per frame: what lies behind it (the outer ring) and in front of it
// (the disc and the mark with its glow, which reaches over the ring) are painted once per size and scale into two
// pictures, and a turn repaints the part of the ring around its gap, as often as the turn moves the ring by a device
// pixel.
// Every frame is laid down as pictures, which Qt blends on the painting thread without waking its thread pool.
class OnboardingOrbit : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qreal rotation READ rotation WRITE setRotation)

public:
    static constexpr int kSide = 210;
    static constexpr qreal kOuterInset = 18;
    static constexpr qreal kOuterWidth = 8;
    static constexpr qreal kOuterOpacity = 0.42;
    static constexpr qreal kMiddleInset = 38;
    static constexpr qreal kMiddleWidth = 5;
    static constexpr qreal kMiddleOpacity = 0.55;
    static constexpr qreal kDiscInset = 60;
    static constexpr qreal kDiscOpacity = 0.12;
    static constexpr int kMarkSize = 92;
    static constexpr qreal kGlowOpacity = 0.38;
    static constexpr qreal kGlowRadius = 18;

    explicit OnboardingOrbit(QWidget *parent = nullptr);

    qreal rotation() const { return m_rotation; }
    void setRotation(qreal degrees);

    // One turn in the given time, for ever, while the orbit is on screen; the angle follows the clock, so a late
    // frame catches up instead of slowing the turn.
    void startTurning(int turnMilliseconds);
    void stopTurning();
    bool isTurning() const { return m_turnMilliseconds > 0; }
    // How often a turn repaints: as often as the ring's outer edge moves a device pixel.
    int stepMilliseconds() const;

    // The middle ring's square, with room for its smoothed edge.
    QRect ringRect() const;
    // The part of the ring a turn to the given angle changes: around the gap and its round ends. A turn repaints
    // this for the angle it leaves and the one it comes to.
    QRect gapRect(qreal rotation) const;

    // All four layers drawn afresh in square at the given angle, as the widget shows them.
    static void paint(QPainter &painter, const QRectF &square, qreal rotation, qreal devicePixelRatio);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    struct Still {
        QImage behind;
        QImage front;
        QSize size;
        qreal devicePixelRatio = 0;
    };

    QRectF square() const;
    const Still &still();
    void step();

    qreal m_rotation = 0;
    Still m_still;
    // The middle ring's picture, drawn again in place for each frame.
    QImage m_ring;
    QTimer m_turnTimer;
    QElapsedTimer m_turnClock;
    int m_turnMilliseconds = 0;
    qreal m_turnStart = 0;
};

} // namespace tallyvane
