// The wizard's two drawn marks, the welcome orbit and the ready check mark, as they reach the screen: the orbit turns
// by repainting its ring alone and shows what a whole drawing of it shows; the check mark's disc reads pale.
#include "ui/onboarding/OnboardingOrbit.h"
#include "ui/onboarding/ReadyCheckMark.h"
#include "ui/theme/Palette.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tallyvane {
namespace {

const QColor kGround(0xF5, 0xF5, 0xF7);
constexpr QPoint kOrbitAt(12, 8);

// Keeps the rectangles of the paint events one widget is sent.
class PaintSpy : public QObject {
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted.push_back(static_cast<QPaintEvent *>(event)->rect());
        return false;
    }
    std::vector<QRect> painted;
};

// An orbit on an opaque window, shown as a screen shows it.
struct Host {
    Host()
    {
        window.setAutoFillBackground(true);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, kGround);
        window.setPalette(palette);
        window.resize(OnboardingOrbit::kSide + 2 * kOrbitAt.x(), OnboardingOrbit::kSide + 2 * kOrbitAt.y());
        orbit = new OnboardingOrbit(&window);
        orbit->move(kOrbitAt);
        orbit->resize(orbit->sizeHint());
        window.show();
    }

    // What the window's backing store holds now, after the paints the event loop had waiting.
    QImage onScreen() const
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_ARGB32);
    }

    QWidget window;
    OnboardingOrbit *orbit;
};

// The largest difference of any channel between the two images, which must have the same size.
int largestDifference(const QImage &first, const QImage &second)
{
    int largest = 0;
    for (int y = 0; y < first.height(); ++y) {
        for (int x = 0; x < first.width(); ++x) {
            const QRgb a = first.pixel(x, y);
            const QRgb b = second.pixel(x, y);
            largest = std::max({ largest, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                std::abs(qBlue(a) - qBlue(b)) });
        }
    }
    return largest;
}

TEST(OnboardingOrbitTest, ATurnedOrbitOnScreenIsOneWholeDrawingOfItsFourLayers)
{
    Host host;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host.window));
    const qreal ratio = host.window.devicePixelRatioF();
    const QRect orbitPixels((QPointF(kOrbitAt) * ratio).toPoint(), (QSizeF(host.orbit->size()) * ratio).toSize());
    const auto wholeAt = [&](qreal angle) {
        QImage whole(orbitPixels.size(), QImage::Format_ARGB32_Premultiplied);
        whole.setDevicePixelRatio(ratio);
        whole.fill(kGround);
        QPainter painter(&whole);
        OnboardingOrbit::paint(painter, QRectF(QPointF(0, 0), QSizeF(host.orbit->size())), angle, ratio);
        painter.end();
        return whole.convertToFormat(QImage::Format_ARGB32);
    };
    // Turned step by step, as the timer turns it, so each picture is made of partial repaints over earlier ones.
    for (const qreal angle : { 0.0, 0.4, 0.8, 37.5, 123.25, 200.0, 359.6 }) {
        host.orbit->setRotation(angle);
        const QImage shown = host.onScreen().copy(orbitPixels);
        ASSERT_EQ(shown.size(), orbitPixels.size());
        // The still layers are laid as pictures, so a translucent pixel is rounded twice: a level or two.
        EXPECT_LE(largestDifference(shown, wholeAt(angle)), 2) << "at " << angle;
        EXPECT_GT(largestDifference(shown, wholeAt(angle + 20)), 40) << "the gap shows where it is at " << angle;
    }
}

TEST(OnboardingOrbitTest, ATurnRepaintsTheRingsSquareOnlyAndNoMoreOftenThanTheRingMovesAPixel)
{
    Host host;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host.window));
    host.onScreen();
    PaintSpy spy;
    host.orbit->installEventFilter(&spy);
    const QRect ring = host.orbit->ringRect();
    EXPECT_LT(ring.width() * ring.height(), host.orbit->width() * host.orbit->height() / 2);

    host.orbit->startTurning(18000);
    QElapsedTimer clock;
    clock.start();
    QTest::qWait(1000);
    const qint64 elapsed = clock.elapsed();
    host.orbit->stopTurning();
    ASSERT_FALSE(spy.painted.empty()) << "the ring turned";
    // Around the gap only: the rest of the ring looks the same at every angle.
    for (const QRect &painted : spy.painted) {
        EXPECT_TRUE(ring.contains(painted)) << "repainted beyond the ring";
        EXPECT_LT(painted.width() * painted.height(), ring.width() * ring.height() / 4);
    }
    // The ring's outer edge, 67 of the 210 points from the centre, moves a device pixel every so many milliseconds.
    const qreal pixelMilliseconds = 18000 / (2 * M_PI * 67 * host.window.devicePixelRatioF());
    EXPECT_LE(qreal(spy.painted.size()), elapsed / pixelMilliseconds + 2);
    EXPECT_GT(host.orbit->rotation(), 0.0);
}

// The share of green over white at a pixel: 0 for white, 1 for the green itself.
qreal greenShare(const QImage &image, QPointF at)
{
    const QColor pixel = image.pixelColor((at * image.devicePixelRatio()).toPoint());
    const QColor green = Palette::green();
    return (255.0 - pixel.red()) / (255.0 - green.red());
}

TEST(OnboardingOrbitTest, TheCheckMarksDiscReadsPaleOverTheFaintGlowOfItsShadow)
{
    ReadyCheckMark check;
    check.resize(check.sizeHint());
    QImage image(check.size() * check.devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(check.devicePixelRatioF());
    image.fill(Qt::white);
    check.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const QPointF centre = QRectF(check.rect()).center();
    const qreal radius = ReadyCheckMark::kSide / 2.0;
    // Inside the disc, clear of the check symbol: the disc's 16 % with the glow's faint share under it.
    const qreal disc = greenShare(image, centre + QPointF(0, radius - 8));
    EXPECT_GE(disc, ReadyCheckMark::kFillOpacity - 0.01);
    EXPECT_LE(disc, ReadyCheckMark::kFillOpacity + ReadyCheckMark::kGlowOpacity * ReadyCheckMark::kFillOpacity);
    // Past the disc's edge the glow still shows, fading outwards.
    const qreal near = greenShare(image, centre + QPointF(0, radius + 3));
    const qreal far = greenShare(image, centre + QPointF(0, radius + 12));
    EXPECT_GT(near, 0.005);
    EXPECT_LT(near, disc / 2);
    EXPECT_LT(far, near);
}

} // namespace
} // namespace tallyvane
