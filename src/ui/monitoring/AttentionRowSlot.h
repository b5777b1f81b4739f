#pragma once

#include "ui/monitoring/OverviewRules.h"

#include <QWidget>

namespace tallyvane {

class AttentionRowView;

// The place of one account in the "Needs attention" list. Its row is made only once the place scrolls into (or
// near) view; until then the place keeps the height of a one-line row and reads to a screen reader as the row would.
class AttentionRowSlot : public QWidget {
    Q_OBJECT

public:
    explicit AttentionRowSlot(const OverviewRules::AttentionRow &input, QWidget *parent = nullptr);

    // Updates a made row in place (only when what it shows changed); an unmade place just keeps the input.
    void setInput(const OverviewRules::AttentionRow &input);
    const OverviewRules::AttentionRow &input() const { return m_input; }

    bool hasRow() const { return m_row != nullptr; }
    AttentionRowView *row() const { return m_row; }
    void makeRow();

    // The height of a made row whose status fits on one line, measured once on a real row.
    static int estimatedHeight();

private:
    OverviewRules::AttentionRow m_input;
    AttentionRowView *m_row = nullptr;
};

} // namespace tallyvane
