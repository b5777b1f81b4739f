#pragma once

#include "domain/AIProvider.h"
#include "ui/shell/SidebarEntry.h"

#include <QString>

#include <vector>

namespace tallyvane {

// The sidebar's decisions, kept apart from its widgets: what the search keeps, the provider counts and the row texts.
class SidebarRules {
public:
    SidebarRules() = delete;

    // The eight searchable texts of an account joined by single spaces; empty parts keep their separators.
    static QString searchText(const SidebarEntry &entry);

    // The entries whose search text contains the trimmed query, ignoring letter case under the current locale but
    // not accents; an empty query keeps every entry. The order is kept.
    static std::vector<SidebarEntry> filtered(const std::vector<SidebarEntry> &entries, const QString &query);

    // How many of all the entries (never the search result) belong to the provider.
    static int providerCount(const std::vector<SidebarEntry> &entries, AIProvider provider);

    // The count beside a provider's name: nothing at all for a provider without accounts, never "0".
    static QString providerCountText(int count);

    // The row's second line: "Claude · #1A2B3C · Current".
    static QString caption(const SidebarEntry &entry);

    // What a screen reader says for a provider row: its short name, then its count when it has accounts
    // ("Claude, 2 accounts").
    static QString providerAccessibleName(AIProvider provider, int count);

    // What a screen reader says for an account row: its name and its status title, which the row's dot shows only
    // as a colour ("Claude · Personal, Stale").
    static QString accountAccessibleName(const SidebarEntry &entry);
};

} // namespace tallyvane
