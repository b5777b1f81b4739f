#pragma once

#include "ui/theme/RoundedBox.h"

#include <functional>

class QPushButton;

namespace tallyvane {

// Shown while sample accounts are on screen: says so and offers to remove them.
class SampleNotice : public RoundedBox {
    Q_OBJECT

public:
    struct Callbacks {
        std::function<void()> onClearSampleData;
    };

    explicit SampleNotice(Callbacks callbacks, QWidget *parent = nullptr);

    QPushButton *clearButton() const { return m_clear; }

private:
    Callbacks m_callbacks;
    QPushButton *m_clear;
};

} // namespace tallyvane
