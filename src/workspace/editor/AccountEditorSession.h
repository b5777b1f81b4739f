#pragma once

#include "domain/Clock.h"
#include "workspace/ConnectionTest.h"
#include "workspace/editor/EditorForm.h"

#include <QObject>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace tallyvane {

class AccountStore;
class UrlOpener;
class UserSettings;

// The account editor without widgets: its form, the reactions between its fields, the save, and the connection
// test and sign-out behind the authentication buttons. The dialog shows `form()` and reports every change here.
//
// The edited account is found again by id whenever it is needed, and it changes only through a save that passed
// every check, or through a sign-out. Main thread only; a test answer that arrives after this object is gone is
// dropped.
class AccountEditorSession : public QObject {
    Q_OBJECT

public:
    static const QString kEnterKeyMessage;
    static const QString kNoAdapterMessage;
    static const QString kCheckingMessage;
    static const QString kConnectedMessage;
    static const QString kAcceptedMessage;
    static const QString kNoLiveConnectorMessage;
    static const QString kSignedOutStatusMessage;
    // Said after the failed save's sentence when the edit's new key was stored while the key it replaces could not
    // be read.
    static const QString kNewKeyKeptMessage;

    // `accountID` names the account to edit; nothing, or an id no stored account has, opens a new account.
    AccountEditorSession(AccountStore &store, const UserSettings &settings, std::shared_ptr<const Clock> clock,
        std::optional<QUuid> accountID, std::shared_ptr<UrlOpener> urlOpener,
        ConnectionTest::ConnectorMaker makeConnector = ConnectionTest::openAIConnector(), QObject *parent = nullptr);
    ~AccountEditorSession() override;

    const EditorForm &form() const { return m_form; }
    // The id of the edited account, or nothing for a new one.
    std::optional<QUuid> accountID() const { return m_accountID; }
    bool editsExisting() const { return m_accountID.has_value(); }

    // Any change of the fields; a changed mode or provider resets what depends on it.
    void edit(const std::function<void(EditorForm &)> &change);
    void chooseProvider(AIProvider provider);
    // "Official API key" for OpenAI, "Manual tracking" for the other providers.
    void chooseSecondTile();
    // Provider-page mode, and the provider's page in the browser for reference.
    void openProviderAuth();

    // Checks everything first, then writes the key, the account and the store in that order, undoing the earlier
    // writes when a later one fails. True when saved; otherwise the form carries the error sentence.
    bool save();

    void testConnection();
    void refreshConnection();
    // Signs the edited account out: its key is removed and it needs attention; the form moves to manual tracking.
    void logoutConnection();

signals:
    void formChanged();
    // After a successful save: the saved account, and whether an existing account was edited.
    void saved(const QUuid &id, bool edited);

private:
    struct StartedTest {
        AIProvider provider;
        ConnectionMode mode;
        QString secretInput;
    };

    void setError(const QString &message);
    void testFinished(const StartedTest &started, const ConnectionTest::Outcome &outcome);

    AccountStore &m_store;
    std::shared_ptr<const Clock> m_clock;
    std::shared_ptr<UrlOpener> m_urlOpener;
    std::optional<QUuid> m_accountID;
    EditorForm m_form;
    ConnectionTest m_connectionTest;
};

} // namespace tallyvane
