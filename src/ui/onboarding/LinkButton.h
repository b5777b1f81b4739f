#pragma once

#include "ui/theme/Typography.h"

#include <QColor>
#include <QPushButton>

namespace tallyvane {

// A button without chrome whose title reads like a link (or, in the title colour, a plain borderless button). Painted
// here so the keyboard position shows as a ring around the title: the style draws nothing for a flat button that has
// focus, which left a keyboard user not knowing where Tab had gone.
class LinkButton : public QPushButton {
    Q_OBJECT

public:
    static constexpr int kPaddingH = 4;
    static constexpr int kPaddingV = 3;
    static constexpr qreal kFocusRingWidth = 1.5;
    static constexpr qreal kDisabledOpacity = 0.4;

    LinkButton(const QString &text, TextStyle style, const QColor &color, QWidget *parent = nullptr);

    QColor titleColor() const { return m_color; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
};

} // namespace tallyvane
