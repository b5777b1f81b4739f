/*
 * Builds a two-label heading, title over subtitle, in a zero-margin vertical stack of fixed
 * height. The constructor creates both labels empty and then fills them through setInput, so
 * construction and later updates follow one path.
 */
#include "ui/components/SectionHeading.h"

#include "ui/theme/Labels.h"
#include "ui/theme/Metrics.h"
#include "ui/theme/Palette.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tallyvane {

SectionHeading::SectionHeading(const Input &input, SubtitleLines subtitleLines, QWidget *parent)
    : QWidget(parent)
    , m_title(Labels::plain(QString(), TextStyle::title3, Palette::text(), QFont::DemiBold))
    , m_subtitle(subtitleLines == SubtitleLines::wrapped
              ? Labels::wrapped(QString(), TextStyle::caption, Palette::secondaryText())
              : Labels::plain(QString(), TextStyle::caption, Palette::secondaryText()))
{
    m_title->setObjectName(QStringLiteral("title"));
    m_subtitle->setObjectName(QStringLiteral("subtitle"));
    // An empty subtitle still keeps its line, so headings line up across sections.
    m_subtitle->setMinimumHeight(m_subtitle->fontMetrics().height());
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(Metrics::kHeadingSpacing);
    stack->addWidget(m_title);
    stack->addWidget(m_subtitle);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Runs last, once both labels are in the layout, so the stored input and the shown text agree
    // from the start.
    setInput(input);
}

// Only the stored input and the two label texts change; the subtitle's wrapping, chosen at
// construction, stays as it was.
void SectionHeading::setInput(const Input &input)
{
    m_input = input;
    m_title->setText(input.title);
    m_subtitle->setText(input.subtitle);
}

} // namespace tallyvane
