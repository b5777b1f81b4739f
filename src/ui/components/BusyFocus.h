#pragma once

#include <QObject>
#include <QPointer>

class QAbstractButton;
class QWidget;

namespace tallyvane {

// Keeps the keyboard in a form while a button is disabled for a task it started (a connection check). Qt hands the
// focus of a disabled button to whatever follows it, where the next key press meant as a retry would act, e.g.
// "Set up manually instead". Instead the focus waits in the given field, a Space meant as a retry types nothing
// there, and the button takes the focus back when it is enabled again, unless the user has moved on meanwhile.
class BusyFocus : public QObject {
    Q_OBJECT

public:
    explicit BusyFocus(QWidget *field, QObject *parent = nullptr);

    // Use instead of button->setEnabled(enabled) for each button that starts the task.
    void setEnabled(QAbstractButton *button, bool enabled);
    // The button the focus goes back to, while the focus waits.
    QAbstractButton *waitingButton() const { return m_button; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_field;
    QPointer<QAbstractButton> m_button;
};

} // namespace tallyvane
