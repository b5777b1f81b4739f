/*
 * Shows an account's sync status as a capsule in the status colour. content() maps each status to
 * a symbol name, title and colour. setInput hands that look to the CapsuleBadge base and passes
 * ReaderText the empty string that accessibilityLabel returns for every status.
 */
#include "ui/components/StatusBadge.h"

#include "ui/components/ReaderText.h"
#include "ui/theme/Metrics.h"
#include "ui/theme/Palette.h"

namespace tallyvane {

StatusBadge::StatusBadge(const Input &input, QWidget *parent)
    : CapsuleBadge(content(input.status), parent)
{
    // The base constructor only takes the look; this call stores the input and sets the reader
    // name.
    setInput(input);
}

void StatusBadge::setInput(const Input &input)
{
    m_input = input;
    setContent(content(input.status));
    ReaderText::setName(this, accessibilityLabel(input.status));
}

QString StatusBadge::icon(SyncStatus status)
{
    switch (status) {
    case SyncStatus::current:
        return QStringLiteral("checkmark.circle.fill");
    case SyncStatus::stale:
        return QStringLiteral("clock.badge.exclamationmark");
    case SyncStatus::partial:
        return QStringLiteral("circle.lefthalf.filled");
    case SyncStatus::offline:
        return QStringLiteral("wifi.slash");
    case SyncStatus::unauthorized:
        return QStringLiteral("lock.trianglebadge.exclamationmark");
    case SyncStatus::unsupported:
        return QStringLiteral("questionmark.circle");
    case SyncStatus::rateLimited:
        return QStringLiteral("hourglass");
    case SyncStatus::needsAttention:
        return QStringLiteral("exclamationmark.triangle");
    }
    // Reached only for a value outside the eight listed cases, and uses the same symbol as
    // unsupported.
    return QStringLiteral("questionmark.circle");
}

CapsuleBadge::Content StatusBadge::content(SyncStatus status)
{
    const QColor color = Palette::statusColor(status);
    return Content { icon(status), title(status), color, color, Palette::kStatusFillOpacity, QFont::Medium,
        Metrics::kBadgePaddingH, Metrics::kBadgePaddingV };
}

// The status is unnamed because the result is the same empty string for every value.
QString StatusBadge::accessibilityLabel(SyncStatus)
{
    return QString();
}

} // namespace tallyvane
