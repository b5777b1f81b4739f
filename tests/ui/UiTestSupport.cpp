#include <gtest/gtest.h>

#include "ui/UiTestSupport.h"

#include "ui/theme/Labels.h"
#include "ui/theme/Palette.h"
#include "ui/theme/Theme.h"

#include <QApplication>
#include <QLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

namespace tallyvane::test {

namespace {

// Every widget test runs with the app's fonts, style and palette, as the app does.
class ThemeEnvironment : public ::testing::Environment {
public:
    void SetUp() override { Theme::install(); }
};

[[maybe_unused]] const auto *const kThemeEnvironment = ::testing::AddGlobalTestEnvironment(new ThemeEnvironment);

} // namespace

QImage render(QWidget *widget, int width)
{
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
    widget->setAttribute(Qt::WA_DontShowOnScreen);
    widget->show();
    QApplication::processEvents();
    QImage image(widget->size(), QImage::Format_ARGB32);
    image.fill(Palette::windowBackground());
    QPainter painter(&image);
    widget->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

QImage renderHosted(QWidget *widget, int margin)
{
    QWidget host;
    auto *layout = new QVBoxLayout(&host);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->addWidget(widget);
    return render(&host);
}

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
    return image.width() * image.height() - pixelsNear(image, background, 6);
}

void expectTextLooks(const QWidget *parent, std::initializer_list<TextLook> looks)
{
    for (const TextLook &look : looks) {
        const QWidget *widget = child(parent, QString::fromLatin1(look.name));
        if (!widget)
            continue;
        EXPECT_EQ(widget->font().pixelSize(), look.pixelSize) << look.name;
        EXPECT_EQ(widget->font().weight(), look.weight) << look.name;
        EXPECT_EQ(Labels::color(widget), look.color) << look.name;
        if (const auto *label = qobject_cast<const QLabel *>(widget)) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << look.name;
        }
    }
}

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

} // namespace tallyvane::test
