#pragma once

#include <QWidget>

namespace tallyvane {

class AppBrandMark;

// The welcome page's hero: two rings and a soft disc around the app's mark. The middle ring turns with `rotation`;
// a gap in it makes the turn visible. Read out as one image, "Tallyvane".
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

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    qreal m_rotation = 0;
    AppBrandMark *m_mark;
};

} // namespace tallyvane
