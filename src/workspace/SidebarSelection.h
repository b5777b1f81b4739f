#pragma once

#include "domain/AIProvider.h"

#include <QUuid>

namespace tallyvane {

// What the sidebar selects and the detail area shows: one provider's accounts, one account, or the overview.
struct SidebarSelection {
    enum class Kind { provider, account, overview };

    Kind kind = Kind::overview;
    // Meaningful only for Kind::provider.
    AIProvider provider = AIProvider::openAI;
    // Meaningful only for Kind::account.
    QUuid accountID;

    static SidebarSelection ofProvider(AIProvider provider);
    static SidebarSelection ofAccount(const QUuid &id);
    static SidebarSelection overview();

    // Compares the kind and only the value that kind carries.
    bool operator==(const SidebarSelection &other) const;
};

} // namespace tallyvane
