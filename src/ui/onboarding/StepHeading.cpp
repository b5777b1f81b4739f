/*
 * Builds a page's opening heading from a bold title label above a secondary subtitle label, both
 * wrapping. The widget is marked as one heading element whose reader name is the title and whose
 * description is the subtitle. The constructor only lays the labels out and leaves every text to
 * setInput, so the shown and spoken texts are always set in one place.
 */
#include "ui/onboarding/StepHeading.h"

#include "ui/components/AccessibleRoles.h"
#include "ui/components/ReaderText.h"
#include "ui/theme/Labels.h"
#include "ui/theme/Metrics.h"
#include "ui/theme/Palette.h"
#include "ui/theme/Typography.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tallyvane {

StepHeading::StepHeading(const Input &input, QWidget *parent)
    : QWidget(parent)
{
    // One heading element: the title as its name, the guidance as its description.
    AccessibleRoles::setKind(this, AccessibleRoles::Kind::heading);
    m_title = Labels::plain(QString(), TextStyle::title, Palette::text(), QFont::Bold, this);
    // The font is copied, resized to 25 px and set back, so the size is the only thing that
    // changes.
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(kTitlePixelSize);
    m_title->setFont(titleFont);
    m_title->setWordWrap(true);
    m_title->setObjectName(QStringLiteral("stepTitle"));
    m_subtitle = Labels::plain(QString(), TextStyle::title3, Palette::secondaryText(), std::nullopt, this);
    m_subtitle->setWordWrap(true);
    m_subtitle->setObjectName(QStringLiteral("stepSubtitle"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Metrics::kHeadingSpacing);
    layout->addWidget(m_title);
    layout->addWidget(m_subtitle);
    setInput(input);
}

void StepHeading::setInput(const Input &input)
{
    m_title->setText(input.title);
    m_subtitle->setText(input.subtitle);
    // The spoken name and description are refreshed together with the labels, so a reused heading
    // never reads out its old question.
    ReaderText::setName(this, input.title);
    ReaderText::setDescription(this, input.subtitle);
}

} // namespace tallyvane
