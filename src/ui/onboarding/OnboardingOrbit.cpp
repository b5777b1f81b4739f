#include "ui/onboarding/OnboardingOrbit.h"

#include "ui/components/AppBrandMark.h"
#include "ui/theme/Palette.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>

#include <algorithm>

namespace tallyvane {

namespace {

// The share of the middle ring left open, in sixteenths of a degree as QPainter counts arcs.
constexpr int kGapSpan = 40 * 16;
constexpr int kFullTurn = 360 * 16;

} // namespace

OnboardingOrbit::OnboardingOrbit(QWidget *parent)
    : QWidget(parent)
    , m_mark(new AppBrandMark(AppBrandMark::Input { kMarkSize }, this))
{
    setAccessibleName(QStringLiteral("Tallyvane"));
    m_mark->setAccessibleName(QString());
    auto *glow = new QGraphicsDropShadowEffect(m_mark);
    glow->setColor(Palette::withOpacity(Palette::cyan(), kGlowOpacity));
    glow->setBlurRadius(kGlowRadius * 2);
    glow->setOffset(0, 0);
    m_mark->setGraphicsEffect(glow);
    m_mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void OnboardingOrbit::setRotation(qreal degrees)
{
    m_rotation = degrees;
    update();
}

QSize OnboardingOrbit::sizeHint() const
{
    return QSize(kSide, kSide);
}

QSize OnboardingOrbit::minimumSizeHint() const
{
    return sizeHint();
}

void OnboardingOrbit::resizeEvent(QResizeEvent *)
{
    const QSize mark = m_mark->sizeHint();
    m_mark->setGeometry(QRect(QPoint((width() - mark.width()) / 2, (height() - mark.height()) / 2), mark));
}

void OnboardingOrbit::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min(width(), height());
    const QRectF square((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    // The insets are those of the 210-point square, scaled to whatever square the page gives.
    const qreal scale = side / kSide;
    const auto inset = [&](qreal value, qreal lineWidth) {
        const qreal edge = value * scale + lineWidth / 2;
        return square.adjusted(edge, edge, -edge, -edge);
    };

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Palette::withOpacity(Palette::cyan(), kOuterOpacity), kOuterWidth * scale));
    painter.drawEllipse(inset(kOuterInset, kOuterWidth * scale));

    QPen middle(Palette::withOpacity(Palette::purple(), kMiddleOpacity), kMiddleWidth * scale);
    middle.setCapStyle(Qt::RoundCap);
    painter.setPen(middle);
    // Qt counts angles anticlockwise; a growing rotation turns the ring clockwise.
    const int start = static_cast<int>(-m_rotation * 16);
    painter.drawArc(inset(kMiddleInset, kMiddleWidth * scale), start, kFullTurn - kGapSpan);

    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::withOpacity(Palette::accent(), kDiscOpacity));
    painter.drawEllipse(inset(kDiscInset, 0));
}

} // namespace tallyvane
