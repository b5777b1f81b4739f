/*
 * Shared helpers for widget tests. A global gtest environment installs the app's theme and
 * accessibility hooks before the tests run. render and renderHosted lay a widget out off screen
 * and paint it into an image over the window background, and pixelsNear, inkPixels and
 * darkBandHeight measure that image. The remaining helpers read widgets through QAccessible, as
 * assistive technology does: a picker's name, value and selected item, controls that lack a name
 * or repeat it as their description, and whether giving a control the focus scrolls it into a
 * scroll area's view.
 */
#include <gtest/gtest.h>

#include "ui/UiTestSupport.h"

#include "ui/components/AccessiblePopups.h"
#include "ui/components/ContextMenuKeys.h"
#include "ui/components/SecretTextEvents.h"
#include "ui/theme/Labels.h"
#include "ui/theme/Palette.h"
#include "ui/theme/Theme.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

namespace tallyvane::test {

namespace {

// Every widget test runs with the app's fonts, style and palette, with its open menus in a reader's view, with
// Shift+F10 as the Menu key and with masked fields' text kept from assistive technology, as the app does.
class ThemeEnvironment : public ::testing::Environment {
public:
    // gtest calls this before the tests of a run, so every widget test finds the theme and the
    // three accessibility hooks already installed.
    void SetUp() override
    {
        Theme::install();
        AccessiblePopups::install();
        ContextMenuKeys::install();
        SecretTextEvents::install();
    }
};

// Registering while statics initialise lets gtest take ownership of the environment and run it
// with no code in main; the pointer is kept only so the call has a target.
[[maybe_unused]] const auto *const kThemeEnvironment = ::testing::AddGlobalTestEnvironment(new ThemeEnvironment);

} // namespace

// A size the test set through resize() (WA_Resized) wins; otherwise the size hint is grown to the
// minimum size hint and to at least 1×1, so the image is never empty. A positive width replaces
// the width, and a height-for-width widget grows tall enough for it. For example, a wrapping label
// whose hint is 200×20 but needs 60 px at width 100 is rendered 100×60.
QImage render(QWidget *widget, int width)
{
    // Activating the layout first makes the size hints below reflect the widget's current
    // children.
    if (widget->layout())
        widget->layout()->activate();
    // A size the test set itself stands; otherwise the widget gets what it asks for.
    QSize size = widget->testAttribute(Qt::WA_Resized)
        ? widget->size()
        : widget->sizeHint().expandedTo(widget->minimumSizeHint()).expandedTo(QSize(1, 1));
    if (width > 0) {
        size.setWidth(width);
        if (widget->hasHeightForWidth())
            size.setHeight(std::max(size.height(), widget->heightForWidth(width)));
    }
    widget->resize(size);
    // Set before show() so the widget is polished and laid out as if shown, without a window
    // appearing on the screen.
    widget->setAttribute(Qt::WA_DontShowOnScreen);
    widget->show();
    // Lets posted layout and polish events run, so the widget is painted in its settled state.
    QApplication::processEvents();
    QImage image(widget->size(), QImage::Format_ARGB32);
    // Transparent parts of the widget end up in this colour, and inkPixels and pixelsNear compare
    // against the same colour.
    image.fill(Palette::windowBackground());
    QPainter painter(&image);
    // Without DrawWindowBackground the widget's own background is not painted, so only what it and
    // its children draw lands on the fill.
    widget->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The host lives on the stack, and adding the widget to its layout reparents the widget to it. The
// widget is therefore destroyed with the host when this returns, and a caller must not use it
// afterwards. The margin is the same on all four sides.
QImage renderHosted(QWidget *widget, int margin)
{
    QWidget host;
    auto *layout = new QVBoxLayout(&host);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->addWidget(widget);
    return render(&host);
}

// Each channel is compared on its own; a pixel counts only when red, green and blue are all within
// the tolerance. For example, with tolerance 24 and colour (100,100,100), the pixel (120,80,124)
// counts but (125,100,100) does not. Alpha is never read.
int pixelsNear(const QImage &image, const QColor &color, int tolerance)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - color.red()) <= tolerance && std::abs(pixel.green() - color.green()) <= tolerance
                && std::abs(pixel.blue() - color.blue()) <= tolerance)
                ++count;
        }
    }
    return count;
}

int inkPixels(const QImage &image, const QColor &background)
{
    // The fixed tolerance of 6 absorbs antialiasing and rounding close to the background, so an
    // image that is all background gives 0.
    return image.width() * image.height() - pixelsNear(image, background, 6);
}

void expectTextLooks(const QWidget *parent, std::initializer_list<TextLook> looks)
{
    for (const TextLook &look : looks) {
        const QWidget *widget = child(parent, QString::fromLatin1(look.name));
        // A missing child has already failed the test inside child(), so it is skipped here rather
        // than dereferenced as null.
        if (!widget)
            continue;
        EXPECT_EQ(widget->font().pixelSize(), look.pixelSize) << look.name;
        EXPECT_EQ(widget->font().weight(), look.weight) << look.name;
        EXPECT_EQ(Labels::color(widget), look.color) << look.name;
        // Only QLabels are also checked for plain text; other widgets are checked only for size,
        // weight and colour.
        if (const auto *label = qobject_cast<const QLabel *>(widget)) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << look.name;
        }
    }
}

// Keeps the first and the last row holding a pixel whose gray value is below 90 inside the inset.
// top starts at the height and bottom at -1, so with no dark pixel bottom < top and the result is
// 0. Dark pixels on rows 10 and 14 alone give 5; the rows between need not be dark.
int darkBandHeight(const QImage &image, int inset)
{
    constexpr int kDark = 90;
    int top = image.height();
    int bottom = -1;
    for (int y = inset; y < image.height() - inset; ++y) {
        for (int x = inset; x < image.width() - inset; ++x) {
            if (qGray(image.pixel(x, y)) < kDark) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return bottom < top ? 0 : bottom - top + 1;
}

// Checks the role, the name and the value, then that the text interface spells out the chosen
// item. It then requires exactly one accessible child, the list, and gathers every item of it
// marked selected. An empty chosen expects no selected item, any other exactly that one. Each
// ASSERT ends only this helper, not the calling test.
void expectPickerReads(QWidget *picker, const QString &name, const QString &chosen)
{
    QAccessibleInterface *read = QAccessible::queryAccessibleInterface(picker);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->role(), QAccessible::ComboBox);
    EXPECT_EQ(read->text(QAccessible::Name), name);
    EXPECT_EQ(read->text(QAccessible::Value), chosen);
    QAccessibleTextInterface *text = read->textInterface();
    ASSERT_NE(text, nullptr) << "the chosen item is the picker's text";
    EXPECT_EQ(text->text(0, text->characterCount()), chosen);
    QAccessibleInterface *list = read->childCount() == 1 ? read->child(0) : nullptr;
    ASSERT_NE(list, nullptr) << "the list of choices";
    QStringList selected;
    for (int index = 0; index < list->childCount(); ++index) {
        QAccessibleInterface *item = list->child(index);
        if (item && item->state().selected)
            selected << item->text(QAccessible::Name);
    }
    EXPECT_EQ(selected, chosen.isEmpty() ? QStringList() : QStringList { chosen });
}

namespace {

// The shown controls under `root` as a reader finds them: every widget that can take the focus, and every button.
QList<QWidget *> readControls(const QWidget *root)
{
    QList<QWidget *> controls;
    // findChildren searches recursively, so nested widgets are included. Visibility is judged
    // relative to root, so the controls of a root that is not itself shown are still read.
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(root))
            continue;
        if (widget->focusPolicy() == Qt::NoFocus && !qobject_cast<QAbstractButton *>(widget))
            continue;
        // A widget that hands its focus on is read through the one it hands it to; Qt's own parts of a widget
        // ("qt_spinbox_lineedit") are read through that widget.
        if (widget->focusProxy() || widget->objectName().startsWith(QLatin1String("qt_")))
            continue;
        controls << widget;
    }
    return controls;
}

QString controlName(const QWidget *widget)
{
    // Class name and then object name, such as "QLineEdit apiKeyField", so a failure names the
    // control. An object without a name leaves a trailing space.
    return QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ') + widget->objectName();
}

} // namespace

QStringList unnamedControls(const QWidget *root)
{
    QStringList unnamed;
    for (QWidget *widget : readControls(root)) {
        QAccessibleInterface *read = QAccessible::queryAccessibleInterface(widget);
        // A control with no accessible interface counts as unnamed too, and a name of only
        // whitespace counts as missing.
        if (!read || read->text(QAccessible::Name).trimmed().isEmpty())
            unnamed << controlName(widget);
    }
    return unnamed;
}

QStringList controlsDescribedByTheirName(const QWidget *root)
{
    QStringList repeated;
    for (QWidget *widget : readControls(root)) {
        QAccessibleInterface *read = QAccessible::queryAccessibleInterface(widget);
        const QString name = read ? read->text(QAccessible::Name).trimmed() : QString();
        // Controls with no interface or no name are skipped here, since unnamedControls reports
        // them. Both texts are trimmed before they are compared.
        if (!name.isEmpty() && read->text(QAccessible::Description).trimmed() == name)
            repeated << controlName(widget) + QStringLiteral(": ") + name;
    }
    return repeated;
}

bool shownInScrollArea(const QWidget *target)
{
    const QScrollArea *area = nullptr;
    // The nearest QScrollArea ancestor is used; a widget outside any scroll area counts as not
    // shown.
    for (QWidget *ancestor = target->parentWidget(); ancestor && !area; ancestor = ancestor->parentWidget())
        area = qobject_cast<QScrollArea *>(ancestor);
    if (!area)
        return false;
    // A text box is shown where its cursor is, as the scroll area shows it; any other widget whole.
    QRect part = target->rect();
    const QRect cursor = target->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    // A text box answers this query with its own cursor rectangle, which differs from QWidget's
    // default answer. Comparing the two picks out widgets that report a real cursor, and an
    // invalid rectangle keeps the whole widget.
    if (cursor.isValid() && cursor != target->QWidget::inputMethodQuery(Qt::ImCursorRectangle).toRect())
        part = cursor;
    const QRect where(target->mapTo(area->viewport(), part.topLeft()), part.size());
    // The rectangle, mapped into the viewport's coordinates, must fit inside the viewport
    // entirely; a widget that is half scrolled off counts as not shown.
    return area->viewport()->rect().contains(where);
}

void expectFocusScrolledIntoView(QScrollArea *area)
{
    QWidget *page = area->widget();
    ASSERT_NE(page, nullptr);
    // Posted layout requests are run first, so the scroll bar's range is current before the page
    // is required to be taller than the view.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QScrollBar *bar = area->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the page is taller than the view";
    QList<QWidget *> stops;
    // Walks the focus chain from the page until the chain returns to the page or leaves it. The
    // stops are visible, enabled widgets that take Tab focus, widgets with a focus proxy excluded,
    // in focus-chain order.
    for (QWidget *next = page->nextInFocusChain(); next != page && page->isAncestorOf(next);
         next = next->nextInFocusChain()) {
        if ((next->focusPolicy() & Qt::TabFocus) && next->isVisible() && next->isEnabled() && !next->focusProxy())
            stops << next;
    }
    ASSERT_FALSE(stops.isEmpty());
    // The view is scrolled to the top before the last stop is focused, and to the bottom before
    // the first one is, so each check passes only if giving the focus scrolled the area.
    bar->setValue(bar->minimum());
    stops.last()->setFocus(Qt::OtherFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), stops.last());
    EXPECT_TRUE(shownInScrollArea(stops.last())) << stops.last()->objectName().toStdString();
    bar->setValue(bar->maximum());
    // Moved away first, should the first control be the last too.
    stops.last()->clearFocus();
    stops.first()->setFocus(Qt::OtherFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), stops.first());
    EXPECT_TRUE(shownInScrollArea(stops.first())) << stops.first()->objectName().toStdString();
}

} // namespace tallyvane::test
