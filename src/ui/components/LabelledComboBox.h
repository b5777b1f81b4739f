#pragma once

#include <QComboBox>
#include <QPointer>

namespace tallyvane {

// A pop-up picker that screen readers announce by its label (its accessible name) with the chosen item as its
// value. Qt's own combo box on Linux reports the chosen item as its name, so a picker would be read as "Every 30
// minutes" with nothing saying what it sets. With the label as the name, the chosen item is told the other ways a
// reader looks for it: as the picker's text, and as the selected item of its list of choices. The wheel changes the
// choice only once the picker has the focus.
class LabelledComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit LabelledComboBox(QWidget *parent = nullptr);

    void showPopup() override;
    void hidePopup() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Marks the chosen item as the selected one of the list of choices.
    void markChosen();
    // Marks it, and tells a reader the text changed.
    void choiceChanged();

    // The text a reader was last told, so a change can say what it replaced.
    QString m_toldText;
    // The pop-up holding the list of choices, watched as it opens and closes.
    QPointer<QWidget> m_popup;
};

} // namespace tallyvane
