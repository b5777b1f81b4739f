#pragma once

#include "domain/Clock.h"
#include "domain/OnboardingDraft.h"
#include "domain/ProviderConnectionMetadata.h"
#include "workspace/ConnectionTest.h"
#include "workspace/onboarding/OnboardingDraftStore.h"
#include "workspace/onboarding/OnboardingFields.h"
#include "workspace/onboarding/OnboardingFocusField.h"
#include "workspace/onboarding/OnboardingPage.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace tallyvane {

class UserSettings;

// The onboarding wizard without widgets: the page, what was typed, the connection check and its verification, the
// inline messages, the saved draft, and the moves between pages. One session lives as long as one showing of the
// wizard; it never writes the store and reaches its host only through the callbacks it was built with.
//
// The key lives only here and only while the wizard is open. Verification and detected metadata always belong to
// the key, provider and mode in the fields: any change of those drops them and any check still running.
class OnboardingSession : public QObject {
    Q_OBJECT

public:
    struct Callbacks {
        // Creates and saves the account; true when it was saved. On false it may set `failure` to the sentence that
        // says what failed.
        std::function<bool(const OnboardingDraft &, QString &failure)> onCreateAccount;
        std::function<void()> onExploreSample;
        // The wizard is done: onboarding counts as completed.
        std::function<void()> onFinish;
        // Closes the wizard (after onFinish, or without it).
        std::function<void()> dismiss;
    };

    struct Context {
        // Display names of the accounts there are already.
        QStringList existingLabels;
        // A further duplicate test the host answers for a trimmed label.
        std::function<bool(const QString &)> labelExists;
        std::shared_ptr<const Clock> clock;
        ConnectionTest::ConnectorMaker connector = ConnectionTest::openAIConnector();
    };

    enum class Window { current, weekly };

    OnboardingSession(UserSettings &settings, Callbacks callbacks, Context context, QObject *parent = nullptr);
    ~OnboardingSession() override;

    OnboardingPage page() const { return m_page; }
    const OnboardingFields &fields() const { return m_fields; }
    bool isTestingConnection() const { return m_isTestingConnection; }
    bool connectionVerified() const { return m_connectionVerified; }
    const std::optional<ProviderConnectionMetadata> &connectionMetadata() const { return m_connectionMetadata; }
    const std::optional<QString> &connectionTestMessage() const { return m_connectionTestMessage; }
    // The connection test message tells of a check that failed.
    bool connectionTestFailed() const { return m_connectionTestFailed; }
    const std::optional<QString> &validationMessage() const { return m_validationMessage; }
    bool hasSavedDraft() const { return m_hasSavedDraft; }
    OnboardingPage resumePage() const { return m_resumePage; }
    std::optional<OnboardingFocusField> focusedField() const { return m_focusedField; }
    bool isDuplicateName() const;
    Instant now() const { return m_clock->now(); }
    // The check behind "Test connection"; tests shorten its deadline.
    ConnectionTest &connectionTest() { return *m_connectionTest; }

    // The wizard came on screen: restores a saved draft and places the focus.
    void appear();
    // The wizard left the screen, however it closed: drops a running check and forgets the key.
    void disappear();

    // Only on the welcome page, and only when a draft was saved.
    void restoreDraftIfNeeded();
    void saveDraftAndDismiss();
    void clearSavedDraft();
    void resetForAnother();
    OnboardingDraft makeDraft() const;

    // Forward through the page's rules; on the connection page this hands the draft to the host.
    void next();
    void back();

    // The welcome page: start (or resume), start over, the sample workspace, leave for now.
    void startSetup();
    void startOver();
    void trySampleWorkspace();
    void later();
    // The ready page.
    void openDashboard();

    void selectProvider(AIProvider provider);
    void selectConnectionMode(ConnectionMode mode);
    void setLabel(const QString &label);
    // "Use anyway" for a duplicate name.
    void confirmDuplicateName();
    void setApiKey(const QString &key);
    void setManualUnit(UsageUnit unit);
    void setManualText(OnboardingFocusField field, const QString &text);
    void setResetMode(Window window, OnboardingResetMode mode);
    void setResetDate(Window window, Instant date);
    void setOverageConfirmed(bool confirmed);
    void setOverdueConfirmed(bool confirmed);
    // The view reports where the cursor went, so the next move starts from there.
    void setFocusedField(std::optional<OnboardingFocusField> field) { m_focusedField = field; }

    void testConnection();
    void cancelConnectionTest();

signals:
    // Any state the pages show changed.
    void changed();
    // The view should put the cursor in this field now.
    void focusRequested(OnboardingFocusField field);
    // The account could not be added: the view brings the message into view and puts the focus on it, as nothing
    // the user typed is at fault.
    void creationFailed();

private:
    void setPage(OnboardingPage page);
    void focus(std::optional<OnboardingFocusField> field);
    void focusCurrentField();
    // The key, provider or mode changed: what was verified no longer applies, and a running check must not apply.
    void dropVerification();
    void close();

    OnboardingDraftStore m_draftStore;
    Callbacks m_callbacks;
    Context m_context;
    std::shared_ptr<const Clock> m_clock;
    std::unique_ptr<ConnectionTest> m_connectionTest;

    OnboardingPage m_page = OnboardingPage::welcome;
    OnboardingFields m_fields;
    bool m_isTestingConnection = false;
    bool m_connectionVerified = false;
    std::optional<ProviderConnectionMetadata> m_connectionMetadata;
    std::optional<QString> m_connectionTestMessage;
    bool m_connectionTestFailed = false;
    std::optional<QString> m_validationMessage;
    bool m_hasSavedDraft = false;
    OnboardingPage m_resumePage = OnboardingPage::provider;
    std::optional<OnboardingFocusField> m_focusedField;
    bool m_closed = false;
};

} // namespace tallyvane
