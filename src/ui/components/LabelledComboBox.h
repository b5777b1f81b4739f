#pragma once

#include <QComboBox>

namespace tallyvane {

// A pop-up picker that screen readers announce by its label (its accessible name) with the chosen item as its
// value. Qt's own combo box on Linux reports the chosen item as its name, so a picker would be read as "Every 30
// minutes" with nothing saying what it sets. The wheel changes the choice only once the picker has the focus.
class LabelledComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit LabelledComboBox(QWidget *parent = nullptr);
};

} // namespace tallyvane
