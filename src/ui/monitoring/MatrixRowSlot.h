#pragma once

#include "ui/components/ContentButton.h"
#include "ui/components/LazyPlace.h"
#include "ui/monitoring/SubscriptionMatrix.h"

namespace tallyvane {

// The place of one row of the subscription matrix, and the button that chooses its account. Its cells exist only
// while the owner asks for them (while the place is in or near view); the place keeps the row's measured height.
class MatrixRowSlot : public LazyPlace<ContentButton> {
    Q_OBJECT

public:
    explicit MatrixRowSlot(QWidget *parent = nullptr);

    // Remakes made cells only when the row differs from the one shown.
    void setRow(const SubscriptionMatrix::Row &row);
    const SubscriptionMatrix::Row &row() const { return m_row; }

protected:
    QWidget *createContent() override;
    void contentMade() override;

private:
    SubscriptionMatrix::Row m_row;
    bool m_hasRow = false;
};

} // namespace tallyvane
