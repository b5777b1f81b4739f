#pragma once

#include "domain/SyncStatus.h"

#include <QWidget>

namespace tallyvane {

// The small filled circle at the end of an account row, coloured by the account's sync status. Its accessible name
// is the status's title, so the colour is never the only carrier of the meaning.
class StatusDot : public QWidget {
    Q_OBJECT

public:
    static constexpr int kDiameter = 7;

    struct Input {
        SyncStatus status = SyncStatus::needsAttention;
    };

    explicit StatusDot(const Input &input, QWidget *parent = nullptr);

    void setInput(const Input &input);
    const Input &input() const { return m_input; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Input m_input;
};

} // namespace tallyvane
