#pragma once

#include "domain/Instant.h"
#include "domain/UsageUnit.h"
#include "workspace/onboarding/OnboardingFields.h"
#include "workspace/onboarding/OnboardingFocusField.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace tallyvane {

class ManualEntryPair;

// The limits an operator enters by hand: the unit, the current and weekly windows, what is left of each, and the
// two confirmations an overage or a past reset asks for. It shows; the page check decides.
class ManualLimitsBlock : public QWidget {
    Q_OBJECT

public:
    static constexpr int kRadius = 14;
    static constexpr qreal kFillOpacity = 0.05;
    static constexpr int kInset = 14;
    static constexpr int kUnitPickerWidth = 130;

    struct Input {
        OnboardingFields fields;
        Instant now = 0;
    };

    struct Callbacks {
        std::function<void(UsageUnit)> onUnitChanged;
        std::function<void(OnboardingFocusField, const QString &)> onTextChanged;
        std::function<void(bool weekly, OnboardingResetMode)> onResetModeChanged;
        std::function<void(bool weekly, Instant)> onResetDateChanged;
        std::function<void(bool)> onOverageConfirmed;
        std::function<void(bool)> onOverdueConfirmed;
    };

    ManualLimitsBlock(const Input &input, Callbacks callbacks, QWidget *parent = nullptr);
    void setInput(const Input &input);

    // The amount field for a focus target; nullptr for the others.
    QLineEdit *field(OnboardingFocusField field) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Callbacks m_callbacks;
    QComboBox *m_unit;
    ManualEntryPair *m_current;
    ManualEntryPair *m_weekly;
    QLabel *m_currentPreview;
    QLabel *m_weeklyPreview;
    QWidget *m_overage;
    QCheckBox *m_overageToggle;
    QWidget *m_overdue;
    QCheckBox *m_overdueToggle;
    bool m_updating = false;
};

} // namespace tallyvane
