#pragma once

#include "ui/monitoring/MonitoringSort.h"
#include "ui/monitoring/MonitoringViewMode.h"

#include <QWidget>

#include <functional>

class QButtonGroup;
class QComboBox;
class QToolButton;

namespace tallyvane {

// The monitoring section's heading with the two choices beside it: cards or matrix, and the sort order.
class MonitoringHeader : public QWidget {
    Q_OBJECT

public:
    static constexpr int kPickerWidth = 150;

    struct Callbacks {
        std::function<void(MonitoringViewMode)> onViewModeChanged;
        std::function<void(MonitoringSort)> onSortChanged;
    };

    explicit MonitoringHeader(Callbacks callbacks, QWidget *parent = nullptr);

    // Shows the choices without reporting them back.
    void setChoices(MonitoringViewMode viewMode, MonitoringSort sort);

    MonitoringViewMode viewMode() const;
    MonitoringSort sort() const;

    QToolButton *modeButton(MonitoringViewMode mode) const;
    QComboBox *sortPicker() const { return m_sort; }

private:
    Callbacks m_callbacks;
    QButtonGroup *m_modes;
    QComboBox *m_sort;
    bool m_updating = false;
};

} // namespace tallyvane
