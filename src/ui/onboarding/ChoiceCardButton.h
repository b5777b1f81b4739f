#pragma once

#include <QAbstractButton>
#include <QColor>

namespace tallyvane {

// A whole card that acts as one button: children laid out inside, a rounded background that shows whether it is the
// chosen one, and the usual keyboard focus and Space to press. Checked while selected, and read as a radio button, so
// assistive technology announces the choice; clicking never unchecks it (the host decides what is selected).
class ChoiceCardButton : public QAbstractButton {
    Q_OBJECT

public:
    struct Look {
        qreal radius = 14;
        qreal outlineWidth = 1.5;
        qreal selectedFillOpacity = 0.12;
        qreal idleFillOpacity = 0.04;
    };

    static constexpr qreal kFocusInset = 3;
    static constexpr qreal kFocusOpacity = 0.6;

    explicit ChoiceCardButton(const Look &look, QWidget *parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return isChecked(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void nextCheckState() override;

private:
    Look m_look;
};

} // namespace tallyvane
