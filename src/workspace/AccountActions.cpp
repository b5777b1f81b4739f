/*
 * Carries out each account lifecycle action against the AccountStore and the keychain, then saves
 * the store. Creation builds a ProviderAccount from the onboarding draft, saves any API key first,
 * sets the first sync state and snapshot for the connection mode through setFirstState, then
 * inserts and saves. If that save fails for this account, it removes both the key and the
 * insertion again. The other actions change or remove accounts in place and save through
 * saveIgnoringErrors, so the store alone reports a failed write. Loops that change accounts walk a
 * copy made by accountsWhere.
 */
#include "workspace/AccountActions.h"

#include "domain/ManualAllowance.h"
#include "domain/MockDataFactory.h"
#include "platform/KeychainError.h"
#include "platform/KeychainStore.h"
#include "platform/UserSettings.h"
#include "store/AccountStore.h"
#include "store/ProviderAccount.h"
#include "workspace/WatchedSave.h"
#include "workspace/onboarding/OnboardingPageRules.h"

namespace tallyvane {

namespace {

// Shared by the mock onboarding path and the demo accounts, so a sample account reads the same
// whichever way it was made.
const QString kSampleLoadedMessage = QStringLiteral("Sample snapshot loaded locally");

// Used both where onboardingManualWindows builds the windows and where setFirstState turns them
// into a snapshot, so the ids and titles of the two agree.
const ManualAllowance::Texts kOnboardingWindowTexts {
    .shortID = QStringLiteral("onboarding-short"),
    .shortTitleSuffix = QStringLiteral(" / current window"),
    .weeklyID = QStringLiteral("onboarding-weekly"),
    .weeklyTitleSuffix = QStringLiteral(" / weekly"),
    .oneWindowWarning = QStringLiteral("Only one manual window is configured."),
};

// The state a new account starts in, by the way it connects.
void setFirstState(ProviderAccount &account, const OnboardingDraft &draft, Instant now)
{
    // Only a mock account is flagged as sample data, and that flag is what clearSampleData later
    // selects on.
    account.setSampleDataEnabled(draft.connectionMode == ConnectionMode::mock);
    switch (draft.connectionMode) {
    case ConnectionMode::mock:
        // The mock snapshot is made and adopted at the creation instant, so the account starts
        // current as of its own creation.
        static_cast<void>(account.adoptSnapshot(MockDataFactory::snapshot(account.id(), account.provider(), now), now));
        account.setSyncState(SyncStatus::current, kSampleLoadedMessage);
        break;
    case ConnectionMode::manual: {
        const std::vector<UsageWindow> windows = AccountActions::onboardingManualWindows(draft);
        // When the draft yields no window, nothing is adopted and the account keeps no snapshot
        // until limits are added.
        if (windows.empty()) {
            account.setSyncState(SyncStatus::needsAttention,
                QStringLiteral("Add a limit from Edit Subscription when you\u2019re ready"));
        } else {
            static_cast<void>(
                account.adoptSnapshot(ManualAllowance::snapshot(windows, now, kOnboardingWindowTexts), now));
            // A single tracked window counts as partial; two or more count as current.
            if (windows.size() == 1)
                account.setSyncState(SyncStatus::partial, QStringLiteral("One manual window is being tracked"));
            else
                account.setSyncState(SyncStatus::current, QStringLiteral("Manual limits saved"));
        }
        break;
    }
    case ConnectionMode::apiKey: {
        // Without connection metadata, or with metadata that holds no initial snapshot, the
        // account waits for its first refresh instead.
        const std::optional<UsageSnapshot> initial
            = draft.connectionMetadata ? draft.connectionMetadata->initialSnapshot() : std::nullopt;
        if (initial) {
            // Adopted at the moment the metadata was captured rather than at `now`, so the
            // snapshot's time is that of the check that produced it.
            static_cast<void>(account.adoptSnapshot(*initial, draft.connectionMetadata->capturedAt));
            account.setSyncState(
                SyncStatus::partial, QStringLiteral("Connected \u2014 caps detected; refresh for current usage"));
        } else {
            account.setSyncState(SyncStatus::needsAttention,
                QStringLiteral("Key verified \u2014 press Refresh for the first usage signal"));
        }
        break;
    }
    case ConnectionMode::browser:
        // A browser account tracks nothing itself; its message only points the user to manual
        // tracking.
        account.setSyncState(SyncStatus::needsAttention,
            QStringLiteral("Provider page opened for reference \u2014 choose Manual tracking to monitor limits"));
        break;
    }
}

// Removal happens while walking a list, so walk a copy of the matching accounts.
template <typename Predicate>
std::vector<std::shared_ptr<ProviderAccount>> accountsWhere(const AccountStore &store, Predicate predicate)
{
    // Holding shared_ptr copies keeps each matched account alive even after the store drops its
    // own pointer during the loop.
    std::vector<std::shared_ptr<ProviderAccount>> matching;
    for (const auto &account : store.accounts()) {
        if (predicate(*account))
            matching.push_back(account);
    }
    return matching;
}

} // namespace

// The store and settings are held by reference and must outlive this object; the clock is shared.
AccountActions::AccountActions(AccountStore &store, UserSettings &settings, std::shared_ptr<const Clock> clock)
    : m_store(store)
    , m_settings(settings)
    , m_clock(std::move(clock))
{
}

// Used by every action except createOnboardingAccount, which must know whether its own account was
// written.
void AccountActions::saveIgnoringErrors()
{
    // Outside account creation a failed save keeps its changes in memory for the next save; the store tells the user.
    m_store.save();
}

std::optional<QUuid> AccountActions::createOnboardingAccount(const OnboardingDraft &draft, QString *failure)
{
    // Records the sentence only when the caller passed somewhere to put it, and yields the empty
    // result, so each failure is a single return.
    const auto fail = [failure](const QString &sentence) {
        if (failure)
            *failure = sentence;
        return std::nullopt;
    };
    // One instant stamps both the creation and the first state, so the two agree.
    const Instant now = m_clock->now();
    ProviderAccount::Parameters parameters;
    parameters.provider = draft.provider;
    parameters.label = draft.normalizedLabel();
    parameters.accountKind = draft.accountKind;
    parameters.connectionMode = draft.connectionMode;
    parameters.createdAt = now;
    // Placeholder state; setFirstState replaces it for each of the four modes its switch handles.
    parameters.syncStatus = SyncStatus::needsAttention;
    parameters.syncMessage = QStringLiteral("Ready for its first refresh");
    const auto account = ProviderAccount::create(parameters);

    // Metadata found by the connection check is copied onto the account only when the draft
    // carries any.
    if (draft.connectionMetadata)
        static_cast<void>(account->applyDetectedMetadata(draft.connectionMetadata));

    // The key is saved before the account goes near the store, so a keychain failure leaves
    // nothing in the store to undo.
    if (draft.connectionMode == ConnectionMode::apiKey) {
        try {
            KeychainStore::save(draft.apiKey, account->secretReference());
        } catch (const KeychainError &error) {
            // The account never entered the store; the wizard keeps the input and shows its own message.
            return fail(error.cause() == KeychainError::Cause::noSecretService ? KeychainError::kNoSecretServiceMessage
                                                                               : OnboardingPageRules::kKeyNotSaved);
        } catch (...) {
            // Any exception that is not a KeychainError gets the generic key-not-saved sentence.
            return fail(OnboardingPageRules::kKeyNotSaved);
        }
    }

    // Runs after the metadata is applied and before insertion, so the account is complete when it
    // is first saved.
    setFirstState(*account, draft, now);

    m_store.insert(account);
    // The wizard says when this account fails; the app-wide notice would say it a second time, and not truly.
    const bool storeSaved = WatchedSave::save(m_store, *account);
    // Another account that could not be saved does not make this one unsaved.
    if (!storeSaved && m_store.hasChanges(*account)) {
        // The reason is read while the account is still in the store, since the removal below
        // forgets it.
        const QString reason = m_store.saveFailureReason(*account);
        // Only an API-key account stored a secret, so only then is one removed.
        if (draft.connectionMode == ConnectionMode::apiKey)
            KeychainStore::remove(account->secretReference());
        // Withdraws the pending insertion so no later save writes a half-reported account.
        m_store.remove(account);
        return fail(OnboardingPageRules::saveFailedMessage(reason));
    }
    return account->id();
}

// Builds one entry for the short window and one for the weekly window from the draft, each with a
// note for its reset mode; ManualAllowance::windows turns them into usage windows in the draft's
// unit.
std::vector<UsageWindow> AccountActions::onboardingManualWindows(const OnboardingDraft &draft)
{
    const ManualAllowance::Entry shortTerm { .used = draft.manualShortUsed,
        .limit = draft.manualShortLimit,
        .resetAt = draft.shortResetAt(),
        .note = manualResetNote(draft.manualShortResetMode) };
    const ManualAllowance::Entry weekly { .used = draft.manualWeeklyUsed,
        .limit = draft.manualWeeklyLimit,
        .resetAt = draft.weeklyResetAt(),
        .note = manualResetNote(draft.manualWeeklyResetMode) };
    return ManualAllowance::windows(draft.manualUnit, shortTerm, weekly, kOnboardingWindowTexts);
}

QString AccountActions::manualResetNote(OnboardingResetMode mode)
{
    // A set time needs no extra wording, so it falls through to the plain note.
    switch (mode) {
    case OnboardingResetMode::later:
        return QStringLiteral("Operator-entered \u00B7 reset to add later");
    case OnboardingResetMode::notProvided:
        return QStringLiteral("Operator-entered \u00B7 reset not provided");
    case OnboardingResetMode::setTime:
        break;
    }
    return QStringLiteral("Operator-entered");
}

void AccountActions::createDemoAccounts()
{
    // Only an empty store is seeded, so sample accounts are never mixed in with accounts that
    // already exist.
    if (!m_store.accounts().empty())
        return;

    struct Sample {
        AIProvider provider;
        const char *label;
        AccountKind kind;
        const char *planName;
    };
    static const Sample kSamples[] = {
        { AIProvider::openAI, "OpenAI \u00B7 Work API", AccountKind::api, "Platform project" },
        { AIProvider::anthropic, "Claude \u00B7 Personal", AccountKind::consumer, "Consumer subscription" },
        { AIProvider::xAI, "Grok \u00B7 Labs", AccountKind::api, "API project" },
    };

    for (const Sample &sample : kSamples) {
        // Each sample reads the clock on its own, so the three creation times can differ slightly.
        const Instant now = m_clock->now();
        ProviderAccount::Parameters parameters;
        parameters.provider = sample.provider;
        parameters.label = QString::fromUtf8(sample.label);
        parameters.accountKind = sample.kind;
        parameters.planName = QString::fromUtf8(sample.planName);
        parameters.connectionMode = ConnectionMode::mock;
        parameters.createdAt = now;
        parameters.sampleDataEnabled = true;
        const auto account = ProviderAccount::create(parameters);
        // The sample snapshot is current but not part of the history.
        static_cast<void>(account->setSnapshot(MockDataFactory::snapshot(account->id(), sample.provider, now)));
        // Marked as refreshed now, so the sample reads as up to date without any provider call.
        account->setLastRefreshAt(now);
        account->setSyncState(SyncStatus::current, kSampleLoadedMessage);
        m_store.insert(account);
    }
    // One save covers all three samples; the settings flag is set whatever that save's outcome.
    saveIgnoringErrors();
    m_settings.setDidSeedSampleAccounts(true);
}

bool AccountActions::deleteAccount(const QUuid &id)
{
    // An unknown id changes nothing, touches no keychain item and saves nothing.
    const auto account = m_store.account(id);
    if (!account)
        return false;
    KeychainStore::remove(account->secretReference());
    m_store.remove(account);
    saveIgnoringErrors();
    return true;
}

bool AccountActions::clearSampleData()
{
    // Sample accounts are those with sampleDataEnabled, which mock onboarding and the demo
    // accounts set; one save follows all the removals.
    const auto samples
        = accountsWhere(m_store, [](const ProviderAccount &account) { return account.sampleDataEnabled(); });
    if (samples.empty())
        return false;
    for (const auto &account : samples) {
        KeychainStore::remove(account->secretReference());
        m_store.remove(account);
    }
    saveIgnoringErrors();
    return true;
}

void AccountActions::logout(const std::shared_ptr<ProviderAccount> &account)
{
    // A null account is ignored without any save.
    if (!account)
        return;
    KeychainStore::remove(account->secretReference());
    // The account stops being sample data, so clearSampleData will no longer delete it.
    account->setSampleDataEnabled(false);
    static_cast<void>(account->setDetectedMetadata(std::nullopt));
    account->setConnectionMode(ConnectionMode::manual);
    account->setSyncState(SyncStatus::needsAttention,
        QStringLiteral("Signed out \u2014 enter manual limits or reconnect an official API key"));
    saveIgnoringErrors();
}

void AccountActions::migrateLegacyBrowserConnections()
{
    const auto legacy = accountsWhere(
        m_store, [](const ProviderAccount &account) { return account.connectionMode() == ConnectionMode::browser; });
    // With no browser accounts, nothing is changed and nothing is saved.
    if (legacy.empty())
        return;
    for (const auto &account : legacy) {
        account->setConnectionMode(ConnectionMode::manual);
        static_cast<void>(account->setDetectedMetadata(std::nullopt));
        // Identity detail and model scope are emptied along with the detected metadata, so nothing
        // from the old provider link survives.
        account->setIdentityDetail(QStringLiteral(""));
        account->setModelScope(QStringLiteral(""));
        account->setSampleDataEnabled(false);
        account->setSyncState(SyncStatus::needsAttention,
            QStringLiteral("Legacy provider link removed \u2014 enter manual limits to monitor this account"));
    }
    saveIgnoringErrors();
}

} // namespace tallyvane
