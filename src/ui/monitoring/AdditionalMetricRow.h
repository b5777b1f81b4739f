#pragma once

#include "domain/UsageWindow.h"

#include <QWidget>

namespace tallyvane {

// One line for a billing, historical or unspecified window of a monitor card: health dot, title, used amount and
// the remaining amount (or "No limit").
class AdditionalMetricRow : public QWidget {
    Q_OBJECT

public:
    explicit AdditionalMetricRow(const UsageWindow &window, QWidget *parent = nullptr);

    // "No limit" for a window without a limit, whatever remaining amount the provider reported.
    static QString allowanceText(const UsageWindow &window);
};

} // namespace tallyvane
