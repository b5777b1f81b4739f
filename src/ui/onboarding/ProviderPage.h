#pragma once

#include "domain/AIProvider.h"

#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QToolButton;

namespace tallyvane {

class ProviderChoiceCard;

// Step 2: which subscription to watch first, as a grid of provider cards with a short note and a collapsed hint.
class ProviderPage : public QWidget {
    Q_OBJECT

public:
    static constexpr int kColumns = 3;
    static constexpr int kGridSpacing = 12;

    struct Input {
        AIProvider provider = AIProvider::openAI;
    };

    struct Callbacks {
        std::function<void(AIProvider)> onSelect;
    };

    ProviderPage(const Input &input, Callbacks callbacks, QWidget *parent = nullptr);
    void setInput(const Input &input);

    const std::vector<ProviderChoiceCard *> &cards() const { return m_cards; }
    // The card of the chosen provider: the page's focus, where Space changes nothing.
    QWidget *chosenCard() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    Callbacks m_callbacks;
    std::vector<ProviderChoiceCard *> m_cards;
    QToolButton *m_disclosure;
    QLabel *m_hint;
};

} // namespace tallyvane
