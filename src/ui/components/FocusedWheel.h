#pragma once

#include <QObject>

class QWidget;

namespace tallyvane {

// A picker (pop-up list, date or number field) that takes the mouse wheel only once it has the focus, from a click
// or Tab. Over a picker without the focus the wheel goes on to the page under it and scrolls it, so a user
// scrolling past never changes a value (or re-sorts the page) by accident.
class FocusedWheel : public QObject {
    Q_OBJECT

public:
    // Also makes a wheel no way to give the picker the focus.
    static void install(QWidget *picker);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit FocusedWheel(QObject *parent);
};

} // namespace tallyvane
