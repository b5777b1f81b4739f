#pragma once

#include "ui/theme/RoundedBox.h"

#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace tallyvane {

// A centred card for a screen or section with nothing to show, with an optional call to action.
class EmptyStateCard : public RoundedBox {
    Q_OBJECT

public:
    static constexpr int kMessageMaxWidth = 420;

    struct Input {
        QString title;
        QString message;
        std::optional<QString> actionTitle;
    };

    struct Callbacks {
        std::function<void()> action;
    };

    EmptyStateCard(const Input &input, const Callbacks &callbacks, QWidget *parent = nullptr);

    void setInput(const Input &input);
    void setCallbacks(const Callbacks &callbacks);
    const Input &input() const { return m_input; }

    // The button appears only with both a caption and something to call.
    static bool showsAction(const Input &input, const Callbacks &callbacks);

private:
    void refreshAction();

    Input m_input;
    Callbacks m_callbacks;
    QLabel *m_title;
    QLabel *m_message;
    QPushButton *m_action;
};

} // namespace tallyvane
