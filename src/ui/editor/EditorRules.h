#pragma once

#include "domain/AIProvider.h"
#include "domain/AccountKind.h"
#include "domain/ConnectionMode.h"
#include "domain/ProviderConnectionMetadata.h"
#include "domain/UsageUnit.h"

#include <QString>

#include <optional>
#include <vector>

namespace tallyvane {

// The editor's texts and choices that depend on its fields, decided apart from the widgets.
class EditorRules {
public:
    EditorRules() = delete;

    struct AuthTile {
        QString title;
        QString subtitle;
        bool isSelected = false;
    };

    static QString title(bool editsExisting);
    static QString identityLabel(AccountKind kind);

    // The detected windows that carry a limit, and the sentence that counts them.
    static int limitedWindowCount(const ProviderConnectionMetadata &metadata);
    static QString signalLine(int limitedWindows);
    static QString detectedName(const ProviderConnectionMetadata &metadata);

    // The provider-page tile, then "Official API key" for OpenAI or "Manual tracking" for any other provider.
    static std::vector<AuthTile> authTiles(AIProvider provider, ConnectionMode mode);
    static QString providerPanelTitle(bool opened);
    static QString providerPanelButton(AIProvider provider, bool opened);
    static QString keyNote(AIProvider provider);
    static QString testButtonText(bool testing);

    // The units the manual allowance offers, in order; items is not one of them.
    static const std::vector<UsageUnit> &manualUnitOptions();
};

} // namespace tallyvane
