#pragma once

#include <QDialog>
#include <QUuid>

#include <memory>

class QLabel;
class QPushButton;
class QScrollArea;

namespace tallyvane {

class AccountEditorSession;
class AdvancedDetailsSection;
class AuthenticationSection;
class BudgetsSection;
class ManualAllowanceSection;
class SubscriptionSection;

// The account editor, a window-modal sheet over the main window: adds an account, or edits one. It closes itself
// after a successful save; Cancel closes it without writing anything.
class AccountEditorDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr int kMinimumWidth = 620;
    static constexpr int kMinimumHeight = 560;
    static constexpr int kIdealWidth = 680;
    static constexpr int kIdealHeight = 640;

    // The dialog shows the session's form and keeps the session for as long as it is open.
    explicit AccountEditorDialog(std::unique_ptr<AccountEditorSession> session, QWidget *parent = nullptr);
    ~AccountEditorDialog() override;

    AccountEditorSession &session() const { return *m_session; }

signals:
    // After a successful save, just before the sheet closes.
    void accountSaved(const QUuid &id, bool edited);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    // After a failed save: the message comes into view and is read out.
    void revealError();

    std::unique_ptr<AccountEditorSession> m_session;
    QLabel *m_title;
    SubscriptionSection *m_subscription;
    AuthenticationSection *m_authentication;
    ManualAllowanceSection *m_manual;
    AdvancedDetailsSection *m_advanced;
    BudgetsSection *m_budgets;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_errorRow;
    QLabel *m_errorMessage;
    QPushButton *m_cancel;
    QPushButton *m_save;
    bool m_shown = false;
};

} // namespace tallyvane
