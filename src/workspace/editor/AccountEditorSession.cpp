#include "workspace/editor/AccountEditorSession.h"

#include "domain/ProviderAuthentication.h"
#include "platform/KeychainError.h"
#include "platform/KeychainStore.h"
#include "store/AccountStore.h"
#include "workspace/UrlOpener.h"
#include "workspace/WatchedSave.h"
#include "workspace/editor/AccountEditPlan.h"
#include "workspace/editor/EditorFormLoader.h"
#include "workspace/editor/EditorReactions.h"

namespace tallyvane {

const QString AccountEditorSession::kEnterKeyMessage = QStringLiteral("Enter an API key before testing.");
const QString AccountEditorSession::kNoAdapterMessage
    = QStringLiteral("No documented live usage adapter is enabled for this provider.");
const QString AccountEditorSession::kCheckingMessage = QStringLiteral("Checking the official usage endpoint\u2026");
const QString AccountEditorSession::kConnectedMessage
    = QStringLiteral("Connected \u2014 provider metadata and rate limits detected.");
const QString AccountEditorSession::kAcceptedMessage
    = QStringLiteral("Connected \u2014 official usage endpoint accepted the credential.");
const QString AccountEditorSession::kNoLiveConnectorMessage = QStringLiteral(
    "This provider has no supported live connector in this build. Choose Manual tracking for usage monitoring.");
const QString AccountEditorSession::kSignedOutStatusMessage
    = QStringLiteral("Signed out \u2014 enter manual limits or reconnect an official API key");
const QString AccountEditorSession::kNewKeyKeptMessage
    = QStringLiteral("The new key stays in the system keychain, because the key it replaces could not be read.");

namespace {

// Every attribute through its setter, so the store learns of each change.
void assignValues(ProviderAccount &account, const ProviderAccountValues &values)
{
    account.setId(values.id);
    account.setProviderRaw(values.providerRaw);
    account.setLabel(values.label);
    account.setAccountKindRaw(values.accountKindRaw);
    account.setPlanName(values.planName);
    account.setDetectedMetadataData(values.detectedMetadataData);
    account.setIdentityDetail(values.identityDetail);
    account.setModelScope(values.modelScope);
    account.setAgentScope(values.agentScope);
    account.setAgentRosterText(values.agentRosterText);
    account.setAgentBudgetsData(values.agentBudgetsData);
    account.setAgentCount(values.agentCount);
    account.setRenewalDate(values.renewalDate);
    account.setConnectionModeRaw(values.connectionModeRaw);
    account.setCreatedAt(values.createdAt);
    account.setLastRefreshAt(values.lastRefreshAt);
    account.setSyncStatusRaw(values.syncStatusRaw);
    account.setSyncMessage(values.syncMessage);
    account.setSnapshotData(values.snapshotData);
    account.setSampleDataEnabled(values.sampleDataEnabled);
}

// Puts the key that was stored before the attempt back, or removes the one the attempt wrote.
void restoreKey(const QString &reference, const std::optional<QString> &previous)
{
    if (!previous) {
        KeychainStore::remove(reference);
        return;
    }
    try {
        KeychainStore::save(*previous, reference);
    } catch (const KeychainError &) {
        // Nothing better is possible: the new key stays, and the account says what it was saved with.
    }
}

} // namespace

AccountEditorSession::AccountEditorSession(AccountStore &store, const UserSettings &settings,
    std::shared_ptr<const Clock> clock, std::optional<QUuid> accountID, std::shared_ptr<UrlOpener> urlOpener,
    ConnectionTest::ConnectorMaker makeConnector, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_clock(std::move(clock))
    , m_urlOpener(std::move(urlOpener))
    , m_connectionTest(std::move(makeConnector))
{
    // The editor adds no time limit of its own: the connector's request timeouts end a check.
    m_connectionTest.setTimeLimit(std::nullopt);
    const std::shared_ptr<ProviderAccount> account = accountID ? m_store.account(*accountID) : nullptr;
    if (account)
        m_accountID = account->id();
    m_form = EditorFormLoader::load(account.get(), settings, m_clock->now());
}

AccountEditorSession::~AccountEditorSession() = default;

void AccountEditorSession::edit(const std::function<void(EditorForm &)> &change)
{
    const EditorForm before = m_form;
    change(m_form);
    EditorReactions::follow(before, m_form);
    if (m_form != before)
        emit formChanged();
}

void AccountEditorSession::chooseProvider(AIProvider provider)
{
    edit([provider](EditorForm &form) { EditorReactions::chooseProvider(form, provider); });
}

void AccountEditorSession::chooseSecondTile()
{
    edit([](EditorForm &form) { EditorReactions::chooseSecondTile(form); });
}

void AccountEditorSession::openProviderAuth()
{
    EditorReactions::openProviderPage(m_form);
    emit formChanged();
    if (const std::optional<QUrl> url = ProviderAuthentication::browserURL(m_form.provider); url && m_urlOpener)
        m_urlOpener->open(*url);
}

void AccountEditorSession::setError(const QString &message)
{
    m_form.errorMessage = message;
    emit formChanged();
}

bool AccountEditorSession::save()
{
    // The plan reads the toggle as it was when Save was pressed: a connected account that had it on loses the
    // sample data it carried.
    const EditorForm remembered = m_form;
    // The toggle does not apply to these modes; the form shows that even when the save fails later.
    if (m_form.connectionMode == ConnectionMode::apiKey || m_form.connectionMode == ConnectionMode::browser)
        m_form.sampleDataEnabled = false;

    std::shared_ptr<ProviderAccount> account = m_accountID ? m_store.account(*m_accountID) : nullptr;
    // Deleted while the editor was open: saving would bring it back under a new id.
    if (m_accountID && !account) {
        setError(AccountEditPlan::kNotSavedLocallyMessage);
        return false;
    }

    auto plan = AccountEditPlan::make(remembered, account.get(), m_clock->now(), QUuid::createUuid());
    if (const QString *message = std::get_if<QString>(&plan)) {
        setError(*message);
        return false;
    }
    const AccountEdit edit = std::get<AccountEdit>(std::move(plan));
    const QString reference = ProviderAccount(edit.values).secretReference();

    std::optional<QString> previousKey;
    // A key that may be stored but could not be read is never taken for none: the rollback would remove both.
    bool previousKeyUnread = false;
    if (edit.keyToStore) {
        if (account) {
            try {
                previousKey = KeychainStore::lookUp(reference);
            } catch (const KeychainError &) {
                previousKeyUnread = true;
            }
        }
        try {
            KeychainStore::save(*edit.keyToStore, reference);
        } catch (const KeychainError &error) {
            setError(error.cause() == KeychainError::Cause::noSecretService
                    ? KeychainError::kNoSecretServiceMessage
                    : AccountEditPlan::kCredentialNotSavedMessage);
            return false;
        }
    }

    // The plan has read both, so they are in memory now.
    const ProviderAccountValues before = account ? account->storedValues() : ProviderAccountValues {};
    const std::vector<QByteArray> historyBefore
        = account ? account->historyEntryData().value_or(std::vector<QByteArray> {}) : std::vector<QByteArray> {};
    if (account) {
        assignValues(*account, edit.values);
    } else {
        account = std::make_shared<ProviderAccount>(edit.values);
        m_store.insert(account);
    }
    if (edit.historyChanged)
        account->setHistoryEntries(edit.history);
    // The form says when this account fails; the app-wide notice would say it a second time, and not truly.
    const bool storeSaved = WatchedSave::save(m_store, *account);
    // Another account that could not be saved does not make this one unsaved.
    if (!storeSaved && m_store.hasChanges(*account)) {
        // Read first: withdrawing a new account below forgets why it was not written.
        const QString reason = m_store.saveFailureReason(*account);
        // Nothing of the attempt may ride along with a later save of the store.
        if (edit.isNew)
            m_store.remove(account);
        else {
            assignValues(*account, before);
            if (edit.historyChanged)
                account->setHistoryEntries(historyBefore);
        }
        if (edit.keyToStore && !previousKeyUnread)
            restoreKey(reference, previousKey);
        // The new key stays rather than none: the account keeps a key to refresh with.
        const QString notSaved = AccountEditPlan::notSavedLocallyMessage(reason);
        setError(edit.keyToStore && previousKeyUnread ? notSaved + QLatin1Char(' ') + kNewKeyKeptMessage : notSaved);
        return false;
    }
    if (edit.removeStoredKey && !edit.keyToStore)
        KeychainStore::remove(reference);

    m_connectionTest.cancel();
    emit saved(account->id(), !edit.isNew);
    return true;
}

void AccountEditorSession::refreshConnection()
{
    if (m_form.connectionMode == ConnectionMode::apiKey) {
        testConnection();
        return;
    }
    m_form.setTestMessage(kNoLiveConnectorMessage);
    emit formChanged();
}

void AccountEditorSession::testConnection()
{
    const std::shared_ptr<ProviderAccount> account = m_accountID ? m_store.account(*m_accountID) : nullptr;
    std::optional<QString> key = AccountEditPlan::cleanKey(m_form.secretInput);
    if (key && key->isEmpty() && account) {
        // A stored key that cannot be read is not a missing one: asking for a key would send the user to type one
        // that is already stored.
        try {
            key = AccountEditPlan::cleanKey(KeychainStore::lookUp(account->secretReference()).value_or(QString()));
        } catch (const KeychainError &error) {
            m_form.setTestMessage(
                error.unreadableKeyMessage(QStringLiteral("test again, or type the key above")), true);
            emit formChanged();
            return;
        }
    }
    if (!key) {
        m_form.setTestMessage(AccountEditPlan::kKeyLineBreakMessage);
        emit formChanged();
        return;
    }
    if (key->isEmpty()) {
        m_form.setTestMessage(kEnterKeyMessage);
        emit formChanged();
        return;
    }
    if (m_form.provider != AIProvider::openAI) {
        m_form.setTestMessage(kNoAdapterMessage);
        emit formChanged();
        return;
    }

    m_form.isTestingConnection = true;
    m_form.detectedMetadata.reset();
    m_form.setTestMessage(kCheckingMessage);
    emit formChanged();

    ConnectionTest::Request request;
    request.key = *key;
    request.account = account;
    request.provider = m_form.provider;
    request.label = m_form.label;
    request.accountKind = m_form.accountKind;
    request.identityDetail = m_form.identityDetail;
    const StartedTest started { m_form.provider, m_form.connectionMode, m_form.secretInput };
    // The test object belongs to this session, so no answer reaches a closed editor.
    m_connectionTest.start(
        request, [this, started](const ConnectionTest::Outcome &outcome) { testFinished(started, outcome); });
}

void AccountEditorSession::testFinished(const StartedTest &started, const ConnectionTest::Outcome &outcome)
{
    m_form.isTestingConnection = false;
    // The answer is about a choice the form no longer holds.
    const bool stale = m_form.provider != started.provider || m_form.connectionMode != started.mode
        || m_form.secretInput != started.secretInput;
    if (stale) {
        // Nothing is being checked any more; the answer itself goes nowhere.
        if (m_form.testMessage == kCheckingMessage)
            m_form.clearTestMessage();
    } else if (outcome.kind == ConnectionTest::Outcome::Kind::connected) {
        m_form.detectedMetadata = outcome.metadata;
        m_form.setTestMessage(outcome.metadata ? kConnectedMessage : kAcceptedMessage);
    } else if (outcome.ranOutOfTime()) {
        // Qt's own words for a request that ran out of time are "Operation canceled".
        m_form.setTestMessage(ConnectionTest::kTimedOutMessage, true);
    } else {
        m_form.setTestMessage(outcome.errorDescription(), true);
    }
    emit formChanged();
}

void AccountEditorSession::logoutConnection()
{
    const std::shared_ptr<ProviderAccount> account = m_accountID ? m_store.account(*m_accountID) : nullptr;
    if (!account)
        return;
    KeychainStore::remove(account->secretReference());
    (void)account->setDetectedMetadata(std::nullopt);
    account->setSyncStatus(SyncStatus::needsAttention);
    account->setSyncMessage(kSignedOutStatusMessage);
    // A failure leaves the changes in memory for the next save; the operator sees the form's sentence either way.
    (void)m_store.save();
    EditorReactions::signOut(m_form);
    emit formChanged();
}

} // namespace tallyvane
