/*
 * Maps a usage health to a capsule's symbol, title, colours and padding, and to the name a screen
 * reader speaks. setInput pushes both every time it is called.
 */
#include "ui/components/PulseBadge.h"

#include "ui/components/ReaderText.h"
#include "ui/theme/Metrics.h"
#include "ui/theme/Palette.h"

namespace tallyvane {

PulseBadge::PulseBadge(const Input &input, QWidget *parent)
    : CapsuleBadge(content(input.health), parent)
{
    // The base class already received the content; this call stores the input and sets the spoken
    // name.
    setInput(input);
}

void PulseBadge::setInput(const Input &input)
{
    m_input = input;
    setContent(content(input.health));
    ReaderText::setName(this, accessibilityLabel(input.health));
}

QString PulseBadge::icon(UsageHealth health)
{
    switch (health) {
    case UsageHealth::healthy:
        return QStringLiteral("waveform.path.ecg");
    case UsageHealth::watch:
        return QStringLiteral("eye");
    case UsageHealth::urgent:
        return QStringLiteral("exclamationmark.triangle.fill");
    case UsageHealth::unavailable:
        return QStringLiteral("minus.circle");
    }
    // Reached only for a value that matches no case; it draws the same symbol as unavailable.
    return QStringLiteral("minus.circle");
}

CapsuleBadge::Content PulseBadge::content(UsageHealth health)
{
    const QColor color = Palette::healthColor(health);
    // The health colour fills both colour fields, and the fill opacity constant keeps the
    // capsule's background tinted.
    return Content { icon(health), title(health), color, color, Palette::kPulseFillOpacity, QFont::DemiBold,
        Metrics::kPulseBadgePaddingH, Metrics::kPulseBadgePaddingV };
}

QString PulseBadge::accessibilityLabel(UsageHealth health)
{
    return tr("Usage pulse: ") + title(health);
}

} // namespace tallyvane
