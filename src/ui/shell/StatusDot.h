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

    explicit StatusDot(SyncStatus status, QWidget *parent = nullptr);

    SyncStatus status() const { return m_status; }
    void setStatus(SyncStatus status);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SyncStatus m_status;
};

} // namespace tallyvane
