#pragma once

#include "domain/Instant.h"
#include "domain/OnboardingResetMode.h"

#include <QString>
#include <QWidget>

#include <functional>

class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;

namespace tallyvane {

// One manual window: used and limit as typed, how its reset is known, and the reset time when it is known.
class ManualEntryPair : public QWidget {
    Q_OBJECT

public:
    struct Input {
        QString title;
        QString used;
        QString limit;
        OnboardingResetMode resetMode = OnboardingResetMode::later;
        Instant resetDate = 0;
    };

    struct Callbacks {
        std::function<void(const QString &)> onUsedChanged;
        std::function<void(const QString &)> onLimitChanged;
        std::function<void(OnboardingResetMode)> onResetModeChanged;
        std::function<void(Instant)> onResetDateChanged;
    };

    ManualEntryPair(const Input &input, Callbacks callbacks, QWidget *parent = nullptr);
    void setInput(const Input &input);

    QLineEdit *usedField() const { return m_used; }
    QLineEdit *limitField() const { return m_limit; }
    QComboBox *resetPicker() const { return m_reset; }
    QDateTimeEdit *resetDatePicker() const { return m_date; }

private:
    Callbacks m_callbacks;
    QLabel *m_title;
    QLineEdit *m_used;
    QLineEdit *m_limit;
    QComboBox *m_reset;
    QDateTimeEdit *m_date;
    QWidget *m_dateRow;
    // Set while setInput writes the controls, so their change signals are not taken for the user's.
    bool m_updating = false;
};

} // namespace tallyvane
