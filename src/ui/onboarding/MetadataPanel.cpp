/*
 * Builds a softly tinted, rounded panel that shows what a connection check detected: a fixed green
 * caption, the detected name, and a line about ceilings. The constructor stacks the three labels
 * vertically and ends by calling setInput, so the labels are filled the same way at creation and
 * on every later update. paintEvent only draws the background fill behind the labels.
 */
#include "ui/onboarding/MetadataPanel.h"

#include "ui/onboarding/OnboardingViewRules.h"
#include "ui/onboarding/SymbolLabel.h"
#include "ui/theme/Labels.h"
#include "ui/theme/Metrics.h"
#include "ui/theme/Palette.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace tallyvane {

MetadataPanel::MetadataPanel(const Input &input, QWidget *parent)
    : QWidget(parent)
{
    auto *title = new SymbolLabel(SymbolLabel::Input { .symbol = QStringLiteral("wand.and.stars"),
                                      .text = QStringLiteral("Automatically detected"),
                                      .style = TextStyle::caption,
                                      .color = Palette::green(),
                                      .weight = QFont::DemiBold },
        this);
    m_name = Labels::plain(QString(), TextStyle::subheadline, Palette::text(), QFont::DemiBold, this);
    m_name->setObjectName(QStringLiteral("detectedName"));
    m_name->setWordWrap(true);
    m_ceilings = Labels::plain(QString(), TextStyle::caption, Palette::secondaryText(), std::nullopt, this);
    m_ceilings->setObjectName(QStringLiteral("ceilingLine"));
    m_ceilings->setWordWrap(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kInset, kInset, kInset, kInset);
    layout->setSpacing(Metrics::kHeadingSpacing + 1);
    layout->addWidget(title);
    layout->addWidget(m_name);
    layout->addWidget(m_ceilings);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setInput(input);
}

void MetadataPanel::setInput(const Input &input)
{
    // With no display name, the label is hidden rather than left blank, so the vertical layout
    // gives it no space and the ceilings line moves up under the caption.
    m_name->setVisible(input.metadata.displayName.has_value());
    m_name->setText(input.metadata.displayName.value_or(QString()));
    // All of the ceilings text comes from OnboardingViewRules::ceilingLine. The code here never
    // hides this label, even when that text is empty.
    m_ceilings->setText(OnboardingViewRules::ceilingLine(input.metadata));
}

void MetadataPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The fill is green at kFillOpacity (0.08) with no pen, so the panel reads as a faint green
    // wash with no outline.
    painter.setBrush(Palette::withOpacity(Palette::green(), kFillOpacity));
    painter.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
}

} // namespace tallyvane
