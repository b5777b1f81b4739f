#pragma once

#include "domain/AIProvider.h"
#include "ui/onboarding/ChoiceCardButton.h"

#include <functional>

class QLabel;

namespace tallyvane {

class ProviderLogo;
class SymbolView;

// One provider's tile on the provider page: its logo, a selection mark, its short name and what tracking it offers.
class ProviderChoiceCard : public ChoiceCardButton {
    Q_OBJECT

public:
    static constexpr int kMinimumHeight = 126;
    static constexpr int kInset = 14;
    static constexpr qreal kRadius = 16;

    struct Input {
        AIProvider provider = AIProvider::openAI;
        bool isSelected = false;
    };

    ProviderChoiceCard(const Input &input, std::function<void()> action, QWidget *parent = nullptr);
    void setInput(const Input &input);

private:
    ProviderLogo *m_logo;
    SymbolView *m_mark;
    QLabel *m_name;
    QLabel *m_description;
};

} // namespace tallyvane
