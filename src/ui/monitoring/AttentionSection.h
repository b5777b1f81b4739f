#pragma once

#include "ui/monitoring/OverviewRules.h"

#include <QHash>
#include <QUuid>
#include <QWidget>

#include <vector>

class QVBoxLayout;

namespace tallyvane {

class AttentionRowSlot;

// The "Needs attention" list: a heading and one place per listed account, in the host's order. A place makes its row
// only when the host asks (as it scrolls into view). With nobody listed the section hides itself and takes no room.
class AttentionSection : public QWidget {
    Q_OBJECT

public:
    struct Input {
        std::vector<OverviewRules::AttentionRow> rows;
    };

    explicit AttentionSection(QWidget *parent = nullptr);

    // Places are kept per account and follow the new order; a made row is updated in place when its input changed.
    void setInput(const Input &input);
    const Input &input() const { return m_input; }

    int rowCount() const { return int(m_places.size()); }
    // The places in screen order, made or not.
    const std::vector<AttentionRowSlot *> &places() const { return m_places; }
    int madeRowCount() const;

private:
    Input m_input;
    QVBoxLayout *m_layout;
    std::vector<AttentionRowSlot *> m_places;
    QHash<QUuid, AttentionRowSlot *> m_placeByID;
};

} // namespace tallyvane
