#pragma once

#include "domain/UsageHealth.h"

#include <QColor>
#include <QWidget>

namespace tallyvane {

// A small glowing dot in the colour of a usage health; urgent glows wider so it catches the eye in a list.
class PulseDot : public QWidget {
    Q_OBJECT

public:
    static constexpr int kDiameter = 8;
    static constexpr qreal kUrgentGlowRadius = 5;
    static constexpr qreal kGlowRadius = 2;

    struct Input {
        UsageHealth health = UsageHealth::unavailable;
    };

    explicit PulseDot(const Input &input, QWidget *parent = nullptr);

    void setInput(const Input &input);
    const Input &input() const { return m_input; }

    QColor color() const;
    static qreal glowRadius(UsageHealth health);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Input m_input;
};

} // namespace tallyvane
