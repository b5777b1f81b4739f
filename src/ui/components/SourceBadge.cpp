/*
 * Shows a usage source as a grey capsule: content() maps the source to a symbol, title and
 * colours, and setInput pushes that look to the CapsuleBadge base and names the badge for readers
 * with a prefixed title.
 */
#include "ui/components/SourceBadge.h"

#include "ui/components/ReaderText.h"
#include "ui/theme/Metrics.h"
#include "ui/theme/Palette.h"

namespace tallyvane {

SourceBadge::SourceBadge(const Input &input, QWidget *parent)
    : CapsuleBadge(content(input.source), parent)
{
    // The base already holds the content; this call stores the input and sets the reader name.
    setInput(input);
}

void SourceBadge::setInput(const Input &input)
{
    m_input = input;
    setContent(content(input.source));
    ReaderText::setName(this, accessibilityLabel(input.source));
}

QString SourceBadge::icon(UsageSource source)
{
    switch (source) {
    case UsageSource::mock:
        return QStringLiteral("wand.and.stars");
    case UsageSource::manual:
        return QStringLiteral("pencil");
    case UsageSource::officialAPI:
        return QStringLiteral("network");
    }
    // Reached only for a value outside the three listed cases.
    return QStringLiteral("network");
}

CapsuleBadge::Content SourceBadge::content(UsageSource source)
{
    const QColor grey = Palette::secondaryText();
    return Content { icon(source), title(source), grey, grey, Palette::kSourceFillOpacity, QFont::Medium,
        Metrics::kBadgePaddingH, Metrics::kBadgePaddingV };
}

QString SourceBadge::accessibilityLabel(UsageSource source)
{
    return tr("Data source: ") + title(source);
}

} // namespace tallyvane
