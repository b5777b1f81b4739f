#pragma once

#include "ui/monitoring/HorizonMetricRow.h"
#include "ui/theme/RoundedBox.h"

#include <QString>

#include <vector>

namespace tallyvane {

// The windows of one horizon of a monitor card, one row each, or a notice that the provider exposes none.
class HorizonPanel : public RoundedBox {
    Q_OBJECT

public:
    struct Input {
        QString title;
        QString icon;
        std::vector<HorizonMetricRow::Input> rows;

        bool operator==(const Input &) const = default;
    };

    explicit HorizonPanel(const Input &input, QWidget *parent = nullptr);

    const Input &input() const { return m_input; }

private:
    Input m_input;
};

} // namespace tallyvane
