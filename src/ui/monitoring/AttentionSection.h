#pragma once

#include "ui/monitoring/OverviewRules.h"

#include <QWidget>

#include <vector>

class QVBoxLayout;

namespace tallyvane {

class AttentionRowView;

// The "Needs attention" list: a heading and one row per listed account, in the host's order. With nobody listed it
// hides itself and takes no room.
class AttentionSection : public QWidget {
    Q_OBJECT

public:
    struct Input {
        std::vector<OverviewRules::AttentionRow> rows;
    };

    explicit AttentionSection(QWidget *parent = nullptr);

    // Rows are reused and updated in place.
    void setInput(const Input &input);
    const Input &input() const { return m_input; }

    int rowCount() const { return int(m_rows.size()); }

private:
    Input m_input;
    QVBoxLayout *m_layout;
    std::vector<AttentionRowView *> m_rows;
};

} // namespace tallyvane
