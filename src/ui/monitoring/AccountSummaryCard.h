#pragma once

#include "domain/AIProvider.h"
#include "domain/Instant.h"
#include "domain/SyncStatus.h"
#include "ui/theme/RoundedBox.h"

#include <QString>

#include <vector>

namespace tallyvane {

class ProviderAccount;

// A compact card for one account: its name with the stored sync status, its provider, what remains of its first
// two windows and when it was last updated.
class AccountSummaryCard : public RoundedBox {
    Q_OBJECT

public:
    static constexpr int kShownWindows = 2;

    struct WindowLine {
        QString title;
        QString remaining;

        bool operator==(const WindowLine &) const = default;
    };

    struct Input {
        AIProvider provider = AIProvider::openAI;
        QString displayName;
        // The stored status, not the one aged by time.
        SyncStatus status = SyncStatus::needsAttention;
        bool hasSnapshot = false;
        std::vector<WindowLine> windows;
        QString updatedText;

        bool operator==(const Input &) const = default;

        static Input from(const ProviderAccount &account, Instant now);
    };

    explicit AccountSummaryCard(const Input &input, QWidget *parent = nullptr);

    const Input &input() const { return m_input; }

private:
    Input m_input;
};

} // namespace tallyvane
