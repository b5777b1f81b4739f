#include "ui/monitoring/SummaryTile.h"

#include "ui/components/ReaderText.h"
#include "ui/monitoring/MonitoringParts.h"
#include "ui/theme/ElidedLabel.h"
#include "ui/theme/ElidedNote.h"
#include "ui/theme/Labels.h"
#include "ui/theme/Palette.h"
#include "ui/theme/SymbolView.h"

#include <QBoxLayout>
#include <QFontMetrics>

#include <algorithm>
#include <cmath>

namespace tallyvane {

namespace {

constexpr int kRadius = 12;
constexpr int kSpacing = 8;
constexpr int kTitleSpacing = 4;

} // namespace

SummaryTile::SummaryTile(const Input &input, QWidget *parent)
    : RoundedBox(RoundedBox::material(kRadius), parent)
    , m_symbol(new SymbolView(QString(), Typography::pixelSize(TextStyle::caption) + 2, Palette::accent()))
    , m_title(MonitoringParts::elided(QString(), TextStyle::caption, Palette::accent(), QFont::Medium))
    , m_value(MonitoringParts::elided(QString(), TextStyle::title2, Palette::text(), QFont::Bold))
    , m_detail(new ElidedNote(QString(), kDetailLines))
{
    Typography::apply(m_detail, TextStyle::caption);
    Labels::setColor(m_detail, Palette::secondaryText());
    setObjectName(QStringLiteral("summaryTile"));
    m_symbol->setObjectName(QStringLiteral("icon"));
    m_symbol->setAccessibleName(QString());
    m_title->setObjectName(QStringLiteral("title"));
    m_value->setObjectName(QStringLiteral("value"));
    m_detail->setObjectName(QStringLiteral("detail"));

    auto *stack = MonitoringParts::column(this, kSpacing);
    stack->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(kTitleSpacing);
    titleRow->addWidget(m_symbol, 0, Qt::AlignVCenter);
    titleRow->addWidget(m_title, 1);
    stack->addLayout(titleRow);
    stack->addWidget(m_value);
    stack->addWidget(m_detail);
    // Taller neighbours stretch the tile; its lines stay at the top.
    stack->addStretch(1);
    setMinimumWidth(kMinimumWidth);
    setMaximumWidth(kWidth);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    setInput(input);
}

QColor SummaryTile::accentColor() const
{
    return m_input.accent.value_or(Palette::accent());
}

void SummaryTile::setInput(const Input &input)
{
    m_input = input;
    const QColor accent = accentColor();
    m_symbol->setSymbol(input.icon);
    m_symbol->setColor(accent);
    m_title->setText(input.title);
    Labels::setColor(m_title, accent);
    m_detail->setText(input.detail);
    m_value->setText(input.value);
    fitToWidth();
    ReaderText::setName(this, input.title + QStringLiteral(": ") + input.value + QStringLiteral(", ") + input.detail);
}

void SummaryTile::resizeEvent(QResizeEvent *event)
{
    RoundedBox::resizeEvent(event);
    // A width given while hidden is mostly a passing one: a layout settling at another width before the window
    // shows, or while another page is in front. The tile is fitted once it shows.
    if (!isVisible()) {
        m_fitPending = true;
        return;
    }
    fitToWidth();
}

void SummaryTile::showEvent(QShowEvent *event)
{
    RoundedBox::showEvent(event);
    // The layout of the page that shows it usually gives it its width just after; only a width that stays is fitted.
    if (m_fitPending) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_fitPending)
                    fitToWidth();
            },
            Qt::QueuedConnection);
    }
}

void SummaryTile::fitToWidth()
{
    m_fitPending = false;
    // Before the first layout the tile is as wide as it wants to be.
    const int available
        = std::clamp(testAttribute(Qt::WA_Resized) ? width() : kWidth, kMinimumWidth, kWidth) - 2 * kPadding;
    const int detailHeight = m_detail->heightForWidth(available);
    if (m_detail->minimumHeight() != detailHeight || m_detail->maximumHeight() != detailHeight)
        m_detail->setFixedHeight(detailHeight);

    // A long figure first shrinks a little, then is cut.
    QFont font = Typography::font(TextStyle::title2, QFont::Bold);
    const int needed = QFontMetrics(font).horizontalAdvance(m_input.value);
    if (needed > available) {
        const qreal scale = std::max(kMinimumValueScale, qreal(available) / needed);
        font.setPixelSize(std::max(1, int(std::floor(Typography::pixelSize(TextStyle::title2) * scale))));
    }
    if (m_value->font() != font)
        m_value->setFont(font);
}

} // namespace tallyvane
