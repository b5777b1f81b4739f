#pragma once

#include <QPointer>
#include <QWidget>

namespace tallyvane {

// A ring drawn over a widget that takes the focus only so it is read out, such as the message a failed action moves
// the focus to: the focus never rests where a sighted keyboard user cannot see it. The widget gets room for the ring
// around its content.
class FocusMark : public QWidget {
public:
    static constexpr int kRoom = 3;

    static FocusMark *attach(QWidget *target);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    explicit FocusMark(QWidget *target);

    QPointer<QWidget> m_target;
};

} // namespace tallyvane
