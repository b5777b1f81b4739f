#pragma once

#include <QPixmap>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

namespace tallyvane {

// Slides one page out to the leading edge and the next in from the trailing edge, both fading, as pictures laid over
// the page area; the real page is already in place underneath and takes over when the pictures are gone. The
// header and footer change in step with it by a cross-fade of the same length.
class PageTransition : public QWidget {
    Q_OBJECT

public:
    static constexpr int kDurationMilliseconds = 220;

    enum class Motion { slide, fade };

    // One side of the change: a picture taken before it, or the widget itself, drawn again on every frame so motion
    // inside it (the ready page's check mark) shows through.
    struct Side {
        QPixmap picture;
        QPointer<QWidget> live;
    };

    explicit PageTransition(Motion motion = Motion::slide, QWidget *parent = nullptr);

    // The pictures are drawn over this colour, which hides the real page until the slide ends.
    void setBackground(const QColor &color) { m_background = color; }
    void run(const Side &from, const Side &to);
    // A picture of the widget and its children on a transparent ground.
    static QPixmap picture(QWidget *widget);
    bool isRunning() const { return m_animation.state() == QAbstractAnimation::Running; }

signals:
    void finished();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap frame(const Side &side) const;

    Motion m_motion;
    QVariantAnimation m_animation;
    Side m_from;
    Side m_to;
    qreal m_progress = 0;
    QColor m_background;
};

} // namespace tallyvane
