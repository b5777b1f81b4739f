/*
 * Builds the final step: a ReadyCheckMark above a headline and a hint, then a rounded summary card
 * with the provider's logo, the account label, a connection summary and a status word. The
 * constructor lays everything out with empty texts and then calls setInput, which fills them from
 * OnboardingViewRules by connection mode, so a later setInput refreshes the page without
 * rebuilding it.
 */
#include "ui/onboarding/ReadyPage.h"

#include "ui/components/ProviderLogo.h"
#include "ui/onboarding/OnboardingViewRules.h"
#include "ui/onboarding/ReadyCheckMark.h"
#include "ui/theme/Labels.h"
#include "ui/theme/Metrics.h"
#include "ui/theme/Palette.h"
#include "ui/theme/RoundedBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tallyvane {

namespace {

constexpr int kSpacing = 16;

} // namespace

ReadyPage::ReadyPage(const Input &input, QWidget *parent)
    : QWidget(parent)
{
    m_check = new ReadyCheckMark(this);
    m_check->setObjectName(QStringLiteral("checkMark"));

    m_headline = Labels::plain(QString(), TextStyle::largeTitle, Palette::text(), QFont::Bold, this);
    // The headline keeps the large-title style and bold weight but takes kHeadlinePixelSize as a
    // fixed pixel size.
    QFont headlineFont = m_headline->font();
    headlineFont.setPixelSize(kHeadlinePixelSize);
    m_headline->setFont(headlineFont);
    m_headline->setAlignment(Qt::AlignCenter);
    m_headline->setWordWrap(true);
    m_headline->setObjectName(QStringLiteral("readyHeadline"));
    m_hint = Labels::plain(QString(), TextStyle::title3, Palette::secondaryText(), std::nullopt, this);
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->setWordWrap(true);
    m_hint->setObjectName(QStringLiteral("readyHint"));

    // The card is tinted with the text colour at kSummaryFillOpacity with kSummaryRadius corners;
    // its labels are its children, so the row layout below fills it.
    auto *summary = new RoundedBox(RoundedBox::tinted(Palette::text(), kSummaryFillOpacity, kSummaryRadius), this);
    summary->setObjectName(QStringLiteral("summaryCard"));
    summary->setMaximumWidth(kSummaryMaximumWidth);
    m_logo = new ProviderLogo(ProviderLogo::Input { input.provider, ProviderLogo::kDefaultSize }, summary);
    Labels::setColor(m_logo, Palette::accent());
    m_name = Labels::plain(QString(), TextStyle::headline, Palette::text(), std::nullopt, summary);
    m_name->setObjectName(QStringLiteral("summaryName"));
    m_summary = Labels::plain(QString(), TextStyle::caption, Palette::secondaryText(), std::nullopt, summary);
    m_summary->setObjectName(QStringLiteral("connectionSummary"));
    m_status = Labels::plain(QString(), TextStyle::caption, Palette::green(), QFont::DemiBold, summary);
    m_status->setObjectName(QStringLiteral("statusWord"));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(Metrics::kTightSpacing);
    texts->addWidget(m_name);
    texts->addWidget(m_summary);
    auto *row = new QHBoxLayout(summary);
    row->setContentsMargins(kSummaryInset, kSummaryInset, kSummaryInset, kSummaryInset);
    row->setSpacing(Metrics::kStackSpacing);
    row->addWidget(m_logo);
    // The texts column takes the spare width, pushing the status word to the card's trailing edge.
    row->addLayout(texts, 1);
    row->addWidget(m_status);

    auto *layout = new QVBoxLayout(this);
    // The check mark's glow already leaves room above it.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpacing);
    layout->addWidget(m_check, 0, Qt::AlignHCenter);
    layout->addWidget(m_headline);
    layout->addWidget(m_hint);
    layout->addWidget(summary, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    // Setting the minimum equal to the maximum set earlier pins the card to one width, however
    // short its texts are.
    summary->setMinimumWidth(kSummaryMaximumWidth);
    setInput(input);
}

// Reads back the text that setInput last chose.
QString ReadyPage::headline() const
{
    return m_headline->text();
}

void ReadyPage::setInput(const Input &input)
{
    m_headline->setText(OnboardingViewRules::readyHeadline(input.connectionMode));
    m_hint->setText(OnboardingViewRules::readyHint(input.connectionMode));
    // The logo was given the provider at construction too; setting it here keeps it right when the
    // provider changes.
    m_logo->setInput(ProviderLogo::Input { input.provider, ProviderLogo::kDefaultSize });
    // The label is shown as given, and no placeholder stands in for an empty one.
    m_name->setText(input.label);
    m_summary->setText(OnboardingViewRules::connectionSummary(input.connectionMode, input.hasMetadata));
    m_status->setText(OnboardingViewRules::readyStatus(input.connectionMode));
}

} // namespace tallyvane
