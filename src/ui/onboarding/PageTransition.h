#pragma once

#include <QPixmap>
#include <QVariantAnimation>
#include <QWidget>

namespace tallyvane {

// Slides one page out to the leading edge and the next in from the trailing edge, both fading, as pictures laid over
// the page area; the real page is already in place underneath and takes over when the pictures are gone.
class PageTransition : public QWidget {
    Q_OBJECT

public:
    static constexpr int kDurationMilliseconds = 220;

    explicit PageTransition(QWidget *parent = nullptr);

    // The pictures are drawn over this colour, which hides the real page until the slide ends.
    void setBackground(const QColor &color) { m_background = color; }
    void run(const QPixmap &from, const QPixmap &to);
    // A picture of the widget and its children on a transparent ground.
    static QPixmap picture(QWidget *widget);
    bool isRunning() const { return m_animation.state() == QAbstractAnimation::Running; }

signals:
    void finished();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVariantAnimation m_animation;
    QPixmap m_from;
    QPixmap m_to;
    qreal m_progress = 0;
    QColor m_background;
};

} // namespace tallyvane
