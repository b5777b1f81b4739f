#pragma once

#include "ui/onboarding/ChoiceCardButton.h"

#include <QString>

#include <functional>
#include <optional>

class QLabel;

namespace tallyvane {

class CapsuleBadge;
class SymbolView;

// One way of keeping the account up to date, as a card: icon, title with an optional badge, one line of
// explanation, and a selection mark.
class ConnectionChoiceCard : public ChoiceCardButton {
    Q_OBJECT

public:
    static constexpr int kIconSlotWidth = 28;
    static constexpr int kInset = 9;

    struct Input {
        QString title;
        QString subtitle;
        QString icon;
        std::optional<QString> badge;
        bool isSelected = false;
    };

    ConnectionChoiceCard(const Input &input, std::function<void()> action, QWidget *parent = nullptr);
    void setInput(const Input &input);

private:
    SymbolView *m_icon;
    QLabel *m_title;
    CapsuleBadge *m_badge;
    QLabel *m_subtitle;
    SymbolView *m_mark;
};

} // namespace tallyvane
