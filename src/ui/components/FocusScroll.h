#pragma once

#include <QList>
#include <QObject>

class QScrollArea;
class QWidget;

namespace tallyvane {

// Keeps whatever takes the keyboard focus inside a scroll area in view, however it came there: Tab from a control
// outside the area, a shortcut, a host moving the focus to a field. Qt's own scroll area follows only Tab from one of
// its controls to the next. The focus that comes back to where it was (the window coming to the front, a pop-up
// closing) is left alone, so a scroll the user made since stays; so is a click, whose control is in view already and
// which a scroll between press and release would move from under the pointer.
//
// Controls made as they scroll into view (lazily built cards) can move the focused one as the area scrolls to it;
// the area follows until it stays in view.
class FocusScroll : public QObject {
    Q_OBJECT

public:
    static constexpr int kMargin = 24;

    struct Options {
        // Room kept above and below the control.
        int margin = kMargin;
        // The first and last controls of the page bring its top and bottom with them, so the texts above and below
        // them can be read without a mouse.
        bool bringsEnds = false;
    };

    // Follows the focus inside `area`, which owns what is returned.
    static FocusScroll *follow(QScrollArea *area);
    static FocusScroll *follow(QScrollArea *area, Options options);

    // Scrolls just enough to show the widget, a shown descendant of the area's page, with the margin above and below.
    void reveal(QWidget *widget);
    // Scrolls to the focused widget `now` when it lies inside the area, as a new focus would.
    void followFocus(QWidget *now);

private:
    FocusScroll(QScrollArea *area, Options options);
    QScrollArea *area() const;
    void focusChanged(QWidget *now);
    QList<QWidget *> tabStops() const;

    Options m_options;
};

} // namespace tallyvane
