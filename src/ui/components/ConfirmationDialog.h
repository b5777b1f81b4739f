#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QPushButton;

namespace tallyvane {

// The main window's two questions before something is removed: a title, a message, a destructive button and
// "Cancel". The dialog is window-modal and does not block; it reports once when it closes and deletes itself. It is
// wide enough for its title and message to read in full, and the destructive button's text is red.
class ConfirmationDialog : public QDialog {
    Q_OBJECT

public:
    struct Texts {
        QString title;
        QString message;
        QString confirmTitle;
    };

    // The message wraps at this width: two or three lines for the app's questions, never a narrow column.
    static constexpr int kMessageWidth = 380;
    static constexpr int kSymbolSize = 32;

    static Texts deleteAccount();
    static Texts clearSampleData();

    // `onClosed` receives true only for the destructive button; Cancel, Escape and closing the window give false.
    static ConfirmationDialog *open(
        QWidget *parent, const Texts &texts, const QString &objectName, std::function<void(bool confirmed)> onClosed);

    ConfirmationDialog(const Texts &texts, QWidget *parent = nullptr);

    QString title() const;
    QString message() const;
    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    QLabel *m_title;
    QLabel *m_message;
    QPushButton *m_confirm;
    QPushButton *m_cancel;
};

} // namespace tallyvane
