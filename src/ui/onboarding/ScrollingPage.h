#pragma once

#include <QScrollArea>

namespace tallyvane {

class FocusScroll;

// Holds one wizard page at its own height, scrolling when the window is shorter than the page, so a short window never
// squeezes the page's parts into each other. It takes no keyboard focus itself (it would be a stop that shows nothing);
// instead it follows the focus: the focused control is scrolled into view, and the first and last controls of the page
// bring its top and bottom with them, so the texts above and below them can be read without a mouse.
class ScrollingPage : public QScrollArea {
    Q_OBJECT

public:
    static constexpr int kRevealMargin = 24;

    explicit ScrollingPage(QWidget *content, QWidget *parent = nullptr);

    // Scrolls just enough to show the widget, a descendant of the page.
    void reveal(QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    FocusScroll *m_focusScroll;
};

} // namespace tallyvane
