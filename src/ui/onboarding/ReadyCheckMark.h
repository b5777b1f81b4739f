#pragma once

#include <QImage>
#include <QVariantAnimation>
#include <QWidget>

namespace tallyvane {

// The ready page's large check mark: a pale green disc over the glow of its shadow, and the check symbol. It scales
// and fades in when the page comes on screen with motion, and out when the page leaves; the picture is drawn once
// per scale, so neither costs a blur per frame.
class ReadyCheckMark : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSide = 92;
    static constexpr qreal kFillOpacity = 0.16;
    static constexpr qreal kGlowOpacity = 0.38;
    static constexpr int kGlowRadius = 16;
    static constexpr int kSymbolPixelSize = 42;
    static constexpr int kMotionMilliseconds = 220;

    explicit ReadyCheckMark(QWidget *parent = nullptr);

    // 0: not there; 1: at rest, full size and opaque.
    qreal presence() const { return m_presence; }
    void setPresence(qreal presence);
    // From nothing to full size, or back, over the wizard's page-change time.
    void appear();
    void disappear();
    bool isAnimating() const { return m_animation.state() == QAbstractAnimation::Running; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void animateTo(qreal presence);
    const QImage &picture();

    QVariantAnimation m_animation;
    qreal m_presence = 1.0;
    QImage m_picture;
};

} // namespace tallyvane
