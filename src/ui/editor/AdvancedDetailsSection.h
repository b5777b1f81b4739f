#pragma once

#include "ui/editor/EditorSection.h"

#include <QWidget>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;

namespace tallyvane {

class CollapsibleGroup;

// The collapsed "Advanced details" group: identity, scopes, agents, the renewal date, and the plan, which becomes
// an override of the detected label once a connection detected one.
class AdvancedDetailsSection : public QWidget {
    Q_OBJECT

public:
    explicit AdvancedDetailsSection(EditorEdit onEdit, QWidget *parent = nullptr);

    void setInput(const EditorSectionInput &input);
    CollapsibleGroup *group() const { return m_group; }
    CollapsibleGroup *overrideGroup() const { return m_overrideGroup; }

private:
    QLineEdit *boundField(const QString &label, const QString &objectName, QString EditorForm::*field,
        const QString &placeholder = QString());
    void change(const EditorFormChange &change) const;

    EditorEdit m_onEdit;
    CollapsibleGroup *m_group;
    QLineEdit *m_identity;
    QLabel *m_identityTitle;
    QLineEdit *m_modelScope;
    QLineEdit *m_agentScope;
    QLineEdit *m_agentCount;
    QLineEdit *m_roster;
    QCheckBox *m_hasRenewal;
    QWidget *m_renewalRow;
    QDateEdit *m_renewal;
    QLineEdit *m_plan;
    QWidget *m_summary;
    QLabel *m_detectedName;
    QLabel *m_signalLine;
    CollapsibleGroup *m_overrideGroup;
    QLineEdit *m_overridePlan;
    EditorForm m_form;
    bool m_hadMetadata = false;
    bool m_updating = false;
};

} // namespace tallyvane
