#pragma once

#include "ui/editor/EditorSection.h"

#include <QWidget>

class QPlainTextEdit;

namespace tallyvane {

class CollapsibleGroup;

// The collapsed "Per-agent budgets" group: the budget lines as free text, judged only when saving.
class BudgetsSection : public QWidget {
    Q_OBJECT

public:
    static constexpr int kEditorMinimumHeight = 72;

    explicit BudgetsSection(EditorEdit onEdit, QWidget *parent = nullptr);

    void setInput(const EditorSectionInput &input);
    CollapsibleGroup *group() const { return m_group; }
    QPlainTextEdit *editor() const { return m_editor; }

private:
    EditorEdit m_onEdit;
    CollapsibleGroup *m_group;
    QPlainTextEdit *m_editor;
    bool m_updating = false;
};

} // namespace tallyvane
