#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <initializer_list>

class QScrollArea;

namespace tallyvane::test {

// The named child of a view, failing the test when there is none.
template <typename T = QWidget> T *child(const QWidget *parent, const QString &name)
{
    T *found = parent->findChild<T *>(name);
    if (!found)
        ADD_FAILURE() << "no child named " << name.toStdString();
    return found;
}

inline QString labelText(const QWidget *parent, const QString &name)
{
    const QLabel *label = child<QLabel>(parent, name);
    return label ? label->text() : QString();
}

inline bool shown(const QWidget *parent, const QString &name)
{
    const QWidget *widget = child(parent, name);
    return widget && widget->isVisibleTo(parent);
}

// Lays the widget out at its preferred size (or the given width) and renders it on a plain background.
QImage render(QWidget *widget, int width = 0);

// Renders the widget inside a plain host with a margin around it, the way a screen shows it: effects such as
// shadows and glows are drawn onto the parent, so they only appear this way. The host takes ownership.
QImage renderHosted(QWidget *widget, int margin);

// How many pixels of the image are close to the colour (alpha ignored).
int pixelsNear(const QImage &image, const QColor &color, int tolerance = 24);

// The look of one text of a view, by the child's name.
struct TextLook {
    const char *name;
    int pixelSize;
    QFont::Weight weight;
    QColor color;
};

// Each named child exists and is drawn in its text style, weight and colour; labels show their text as plain text.
void expectTextLooks(const QWidget *parent, std::initializer_list<TextLook> looks);

// The height of the band of rows holding dark ink (text, bullets), looking only at pixels at least `inset` from the
// image's edges (so a field's frame does not count); 0 without any.
int darkBandHeight(const QImage &image, int inset);

// How many pixels differ from the background colour.
int inkPixels(const QImage &image, const QColor &background);

// A pop-up picker as a screen reader reads it: named `name`, with `chosen` as its value, as its text, and as the one
// selected item of its list of choices.
void expectPickerReads(QWidget *picker, const QString &name, const QString &chosen);

// The shown controls under `root` that a screen reader would find without a name (class and object name of each):
// every widget that can take the focus, and every button, focusable or not.
QStringList unnamedControls(const QWidget *root);

// The same controls whose description only repeats their name, so a reader would say it twice (class, object name
// and name of each).
QStringList controlsDescribedByTheirName(const QWidget *root);

// Whether the widget lies wholly inside the visible part of the scroll area around it (a text box: its cursor).
bool shownInScrollArea(const QWidget *target);

// The area, taller than its view, scrolls to the last and then the first of its controls as the program gives each
// the focus while the area is scrolled away from it.
void expectFocusScrolledIntoView(QScrollArea *area);

} // namespace tallyvane::test
