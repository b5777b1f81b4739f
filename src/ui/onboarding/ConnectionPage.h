#pragma once

#include "domain/ProviderConnectionMetadata.h"
#include "ui/onboarding/ApiKeyBlock.h"
#include "ui/onboarding/ConnectionChoiceCard.h"
#include "ui/onboarding/ManualLimitsBlock.h"
#include "workspace/onboarding/OnboardingFields.h"
#include "workspace/onboarding/OnboardingFocusField.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace tallyvane {

class MetadataPanel;
class ScrollingPage;
class SymbolLabel;

// Step 4: where the numbers come from. The modes as cards, the block of the chosen mode (the key, the manual limits
// or the sample note), what a connection check detected, and the page's message. Scrolls when the manual block is
// taller than the page.
class ConnectionPage : public QWidget {
    Q_OBJECT

public:
    struct Input {
        OnboardingFields fields;
        Instant now = 0;
        bool isTesting = false;
        bool verified = false;
        std::optional<QString> testMessage;
        std::optional<ProviderConnectionMetadata> metadata;
        std::optional<QString> validationMessage;
        // The test message tells of a check that failed.
        bool testFailed = false;
    };

    struct Callbacks {
        std::function<void(ConnectionMode)> onSelectMode;
        ApiKeyBlock::Callbacks key;
        ManualLimitsBlock::Callbacks manual;
    };

    ConnectionPage(const Input &input, Callbacks callbacks, QWidget *parent = nullptr);
    void setInput(const Input &input);

    // The input behind a focus target, or nullptr.
    QWidget *field(OnboardingFocusField field) const;
    // Scrolls the page's message into view, so the reason a page did not advance can be read.
    void revealValidationMessage();
    QWidget *validationLabel() const;
    // The cards in order; the key card is hidden unless the provider is OpenAI.
    const std::vector<ConnectionChoiceCard *> &cards() const { return m_cards; }
    // The card of the chosen mode, or the first card shown when none is chosen (a restored browser mode).
    QWidget *chosenCard() const;

private:
    ConnectionChoiceCard::Input cardInput(ConnectionMode mode, const OnboardingFields &fields) const;

    Callbacks m_callbacks;
    ScrollingPage *m_scroll = nullptr;
    std::vector<ConnectionChoiceCard *> m_cards;
    ApiKeyBlock *m_key;
    ManualLimitsBlock *m_manual;
    SymbolLabel *m_sampleNote;
    MetadataPanel *m_metadata;
    SymbolLabel *m_validation;
};

} // namespace tallyvane
