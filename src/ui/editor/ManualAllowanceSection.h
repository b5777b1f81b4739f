#pragma once

#include "ui/editor/EditorSection.h"

#include <QWidget>

class QComboBox;

namespace tallyvane {

class ManualHorizonFields;

// The card of manual tracking: one unit for both windows, then the short-term and the weekly window. It accepts any
// text; the save judges it.
class ManualAllowanceSection : public QWidget {
    Q_OBJECT

public:
    static constexpr int kUnitPickerWidth = 130;

    explicit ManualAllowanceSection(EditorEdit onEdit, QWidget *parent = nullptr);

    void setInput(const EditorSectionInput &input);
    QComboBox *unitPicker() const { return m_unit; }
    ManualHorizonFields *shortTerm() const { return m_shortTerm; }
    ManualHorizonFields *weekly() const { return m_weekly; }

private:
    void change(const EditorFormChange &change) const;

    EditorEdit m_onEdit;
    QComboBox *m_unit;
    ManualHorizonFields *m_shortTerm;
    ManualHorizonFields *m_weekly;
    bool m_updating = false;
};

} // namespace tallyvane
