#pragma once

#include <QLabel>

namespace tallyvane {

// A text link: accent-coloured, a pointing hand under the mouse, underlined while hovered or focused, reached with
// Tab and followed with a click, Return or Space. Screen readers meet it as a link, not as a button.
class LinkLabel : public QLabel {
    Q_OBJECT

public:
    explicit LinkLabel(const QString &title, QWidget *parent = nullptr);

    // Follows the link, as a click does.
    void activate();

signals:
    void activated();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void updateUnderline();

    bool m_pressed = false;
};

} // namespace tallyvane
