#pragma once

#include "domain/Instant.h"
#include "domain/SyncStatus.h"
#include "domain/UsageHealth.h"
#include "domain/UsageSource.h"
#include "domain/UsageWindow.h"
#include "ui/components/LazyList.h"
#include "ui/theme/RoundedBox.h"

#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace tallyvane {

class ContentButton;
class MatrixRowSlot;
class ProviderAccount;

// The overview's compact table: one row per account, in the order handed in, with its short-term and weekly
// allowances and its pulse and status. A click anywhere on a row chooses that account.
//
// Each row is a place that keeps its height; its cells are made at once, or, for a long list in a scrolled page,
// only when the owner asks (as the row comes into view) and released again as it leaves.
class SubscriptionMatrix : public RoundedBox, public LazyList {
    Q_OBJECT

public:
    static constexpr int kMetricColumnWidth = 115;
    static constexpr int kStatusColumnWidth = 155;
    static constexpr int kColumnSpacing = 12;

    struct Row {
        QUuid id;
        QString displayName;
        // "Claude · #1A2B3C".
        QString identityLine;
        std::vector<UsageWindow> shortTerm;
        std::vector<UsageWindow> weekly;
        UsageHealth pulse = UsageHealth::unavailable;
        SyncStatus status = SyncStatus::needsAttention;
        std::optional<UsageSource> source;
        bool billingOnly = false;
        QString resetText;

        bool operator==(const Row &) const = default;

        static Row from(const ProviderAccount &account, Instant now);
    };

    struct Input {
        std::vector<Row> rows;
    };

    struct Callbacks {
        std::function<void(const QUuid &)> onSelect;
    };

    enum class RowCells { madeAtOnce, madeOnRequest };

    SubscriptionMatrix(
        const Input &input, Callbacks callbacks, RowCells cells = RowCells::madeAtOnce, QWidget *parent = nullptr);

    // Rows whose values did not change are left as they are.
    void setInput(const Input &input);
    const Input &input() const { return m_input; }

    int rowCount() const { return int(m_rows.size()); }
    ContentButton *rowButton(int index) const;
    // The row places in screen order, their cells made or not.
    const std::vector<MatrixRowSlot *> &rowPlaces() const { return m_rows; }
    int madeRowCount() const;
    // The rows whose cells are made on request, while the matrix shows.
    std::vector<LazyItem *> laidItems() const override;

    // The cells of one row.
    static QWidget *makeRowContent(const Row &row);

private:
    QWidget *makeHeader() const;

    Input m_input;
    Callbacks m_callbacks;
    RowCells m_cells;
    QVBoxLayout *m_rowsLayout;
    std::vector<MatrixRowSlot *> m_rows;
    std::vector<QWidget *> m_dividers;
};

} // namespace tallyvane
