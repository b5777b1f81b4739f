/*
 * Shows the per-agent budget lines as one monospaced plain-text editor inside a collapsible group.
 * Each typed change is passed back as an edit that sets the form's agentBudgetText, and setInput
 * pushes the form's text back into the editor.
 */
#include "ui/editor/BudgetsSection.h"

#include "ui/components/CollapsibleGroup.h"
#include "ui/theme/Typography.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace tallyvane {

BudgetsSection::BudgetsSection(EditorEdit onEdit, QWidget *parent)
    : QWidget(parent)
    , m_onEdit(std::move(onEdit))
    , m_group(new CollapsibleGroup(QStringLiteral("Per-agent budgets")))
    , m_editor(new QPlainTextEdit)
{
    setObjectName(QStringLiteral("budgetsSection"));
    m_group->setObjectName(QStringLiteral("budgetsGroup"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_group);

    m_editor->setObjectName(QStringLiteral("budgetEditor"));
    m_editor->setAccessibleName(QStringLiteral("Per-agent budgets"));
    // The system fixed-width font keeps the pipe-separated columns of the budget lines aligned;
    // only its pixel size comes from the body text style.
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(Typography::pixelSize(TextStyle::body));
    m_editor->setFont(mono);
    m_editor->setMinimumHeight(kEditorMinimumHeight);
    // Tab moves on to the next control instead of typing a tab into the lines.
    m_editor->setTabChangesFocus(true);
    m_group->contentLayout()->addWidget(m_editor);
    m_group->contentLayout()->addWidget(EditorWidgets::note(
        QStringLiteral("Optional operator budgets only. One per line: Name|unit|short used|short limit|weekly "
                       "used|weekly limit."),
        QStringLiteral("budgetNote")));

    // Each change sends the whole text unparsed; with no callback the typing stays only in the
    // widget.
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
        if (m_updating || !m_onEdit)
            return;
        const QString text = m_editor->toPlainText();
        // The text is captured by value, so the change the host applies later sees the text of
        // this moment.
        m_onEdit([text](EditorForm &form) { form.agentBudgetText = text; });
    });
}

void BudgetsSection::setInput(const EditorSectionInput &input)
{
    // An equal text is skipped so the cursor of an editor being typed in is not reset.
    if (m_editor->toPlainText() == input.form.agentBudgetText)
        return;
    // setPlainText emits textChanged at once, and the flag makes the handler above return instead
    // of reporting the host's own text back as an edit.
    m_updating = true;
    m_editor->setPlainText(input.form.agentBudgetText);
    m_updating = false;
}

} // namespace tallyvane
