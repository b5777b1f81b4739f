/*
 * Declares one allowance window's widget. Input is what the host wants shown: limit and used as
 * raw typed strings, the checkbox state and a reset Instant. Callbacks are the four ways the user
 * can change them. The accessors expose the inner controls so their owner can reach each control
 * directly.
 */
#pragma once

#include "domain/Instant.h"

#include <QString>
#include <QWidget>

#include <functional>

class QCheckBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;

namespace tallyvane {

// One window of the manual allowance: its limit and used amount as typed, and the reset time when it is known.
class ManualHorizonFields : public QWidget {
    Q_OBJECT

public:
    // reset defaults to 0.0 and is pushed into the picker even when hasReset is false.
    struct Input {
        QString limit;
        QString used;
        bool hasReset = false;
        Instant reset = 0.0;
    };

    // Any handler may be left empty; the widget checks each one before calling it.
    struct Callbacks {
        std::function<void(const QString &)> onLimit;
        std::function<void(const QString &)> onUsed;
        std::function<void(bool)> onHasReset;
        std::function<void(Instant)> onReset;
    };

    ManualHorizonFields(const QString &title, const QString &name, Callbacks callbacks, QWidget *parent = nullptr);

    void setInput(const Input &input);
    QLineEdit *limitField() const { return m_limit; }
    QLineEdit *usedField() const { return m_used; }
    QCheckBox *resetToggle() const { return m_hasReset; }
    QDateTimeEdit *resetPicker() const { return m_reset; }

private:
    Callbacks m_callbacks;
    QLineEdit *m_limit;
    QLineEdit *m_used;
    QCheckBox *m_hasReset;
    QDateTimeEdit *m_reset;
    QLabel *m_notProvided;
    // True only while setInput runs.
    bool m_updating = false;
};

} // namespace tallyvane
