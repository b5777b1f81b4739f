/*
 * Builds the card's top block: a brand row with the mark, the app name, the maker line and the
 * step counter on the right, above the progress capsules. setInput derives the counter text, the
 * number of filled capsules and their name from the page alone, through OnboardingViewRules. The
 * constructor ends with setInput so the header is right before it is first shown.
 */
#include "ui/onboarding/OnboardingHeader.h"

#include "ui/components/AppBrandMark.h"
#include "ui/onboarding/OnboardingViewRules.h"
#include "ui/onboarding/StepCapsules.h"
#include "ui/theme/Labels.h"
#include "ui/theme/Metrics.h"
#include "ui/theme/Palette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tallyvane {

OnboardingHeader::OnboardingHeader(const Input &input, QWidget *parent)
    : QWidget(parent)
    , m_capsules(new StepCapsules(this))
{
    auto *brand = new AppBrandMark(AppBrandMark::Input { kBrandSize }, this);
    QLabel *name = Labels::plain(QStringLiteral("Tallyvane"), TextStyle::headline, Palette::text(), std::nullopt, this);
    QLabel *maker = Labels::plain(
        QStringLiteral("A Brindlecote product"), TextStyle::caption, Palette::secondaryText(), std::nullopt, this);
    // Starts empty; setInput fills it in at the end of the constructor.
    m_step = Labels::plain(QString(), TextStyle::caption, Palette::secondaryText(), QFont::DemiBold, this);
    m_step->setObjectName(QStringLiteral("stepText"));
    m_capsules->setObjectName(QStringLiteral("progress"));

    auto *names = new QVBoxLayout;
    names->setSpacing(Metrics::kTightSpacing);
    names->addWidget(name);
    names->addWidget(maker);
    auto *brandRow = new QHBoxLayout;
    brandRow->setSpacing(Metrics::kStackSpacing);
    brandRow->addWidget(brand);
    brandRow->addLayout(names);
    // The stretch pushes the step counter to the row's right edge.
    brandRow->addStretch(1);
    brandRow->addWidget(m_step);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Metrics::kStackSpacing);
    layout->addLayout(brandRow);
    layout->addWidget(m_capsules);
    setInput(input);
}

void OnboardingHeader::setInput(const Input &input)
{
    m_step->setText(OnboardingViewRules::stepText(input.page));
    // The filled count and the name given to the capsules both come from the same page.
    m_capsules->setFilled(
        OnboardingViewRules::filledCapsules(input.page), OnboardingViewRules::progressName(input.page));
}

} // namespace tallyvane
