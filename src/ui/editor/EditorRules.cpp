/*
 * Static helpers that turn the editor's field values into its titles, labels, tile descriptions
 * and unit choices, so the widgets only display what these return. Each function reads only its
 * arguments, except manualUnitOptions, which hands out one shared list.
 */
#include "ui/editor/EditorRules.h"

#include "domain/DisplayFormatters.h"

#include <algorithm>

namespace tallyvane {

QString EditorRules::title(bool editsExisting)
{
    return editsExisting ? QStringLiteral("Edit Account") : QStringLiteral("Add Account");
}

QString EditorRules::identityLabel(AccountKind kind)
{
    return kind == AccountKind::api ? QStringLiteral("Project ID (optional)")
                                    : QStringLiteral("Login or workspace note");
}

// Counts windows whose limit is set, whatever its value: a window with a limit of zero still
// counts, while one with no limit does not.
int EditorRules::limitedWindowCount(const ProviderConnectionMetadata &metadata)
{
    return static_cast<int>(std::count_if(metadata.windows.cbegin(), metadata.windows.cend(),
        [](const UsageWindow &window) { return window.limit.has_value(); }));
}

// For example, 1 gives "1 provider-reported quota signal" and 3 gives "3 provider-reported quota
// signals", with the number written by DisplayFormatters::count. Zero gets its own sentence rather
// than a count.
QString EditorRules::signalLine(int limitedWindows)
{
    if (limitedWindows == 0)
        return QStringLiteral("No quota ceiling was exposed by the provider.");
    return DisplayFormatters::count(limitedWindows) + QStringLiteral(" provider-reported quota ")
        + (limitedWindows == 1 ? QStringLiteral("signal") : QStringLiteral("signals"));
}

// Falls back to a generic name when the provider reported none.
QString EditorRules::detectedName(const ProviderConnectionMetadata &metadata)
{
    return metadata.displayName.value_or(QStringLiteral("Provider connection"));
}

// Returns two tiles, the provider-page tile first. Each tile's isSelected compares mode with that
// tile's own mode, so at most one tile is selected, and neither is when mode matches neither.
std::vector<EditorRules::AuthTile> EditorRules::authTiles(AIProvider provider, ConnectionMode mode)
{
    std::vector<AuthTile> tiles;
    tiles.push_back({ QStringLiteral("Open ") + shortName(provider) + QStringLiteral(" site"),
        QStringLiteral("Reference only \u00B7 no live connector"), mode == ConnectionMode::browser });
    // Only OpenAI gets the key tile. For OpenAI a mode of manual selects no second tile, and for
    // other providers a mode of apiKey selects none.
    if (provider == AIProvider::openAI)
        tiles.push_back({ QStringLiteral("Official API key"), QStringLiteral("Usage metrics + caps"),
            mode == ConnectionMode::apiKey });
    else
        tiles.push_back({ QStringLiteral("Manual tracking"), QStringLiteral("Enter limits and reset windows"),
            mode == ConnectionMode::manual });
    return tiles;
}

QString EditorRules::providerPanelTitle(bool opened)
{
    return opened ? QStringLiteral("Provider page opened") : QStringLiteral("Open provider page");
}

QString EditorRules::providerPanelButton(AIProvider provider, bool opened)
{
    return opened ? QStringLiteral("Open again")
                  : QStringLiteral("Open ") + shortName(provider) + QStringLiteral(" site");
}

QString EditorRules::keyNote(AIProvider provider)
{
    return provider == AIProvider::openAI
        ? QStringLiteral("OpenAI requires an organization Admin API key for live usage.")
        : QStringLiteral("This provider has no verified live usage adapter in this build.");
}

QString EditorRules::testButtonText(bool testing)
{
    return testing ? QStringLiteral("Checking\u2026") : QStringLiteral("Test connection");
}

// A function-local static, built once on the first call and shared by every caller; its order is
// the order of the manual unit picker's entries.
const std::vector<UsageUnit> &EditorRules::manualUnitOptions()
{
    static const std::vector<UsageUnit> options { UsageUnit::messages, UsageUnit::requests, UsageUnit::tokens,
        UsageUnit::credits, UsageUnit::dollars };
    return options;
}

} // namespace tallyvane
