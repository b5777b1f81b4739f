/*
 * Carries out the main window's account actions against the shared store: creating accounts from
 * an onboarding draft or as samples, deleting, signing out and converting provider-page accounts,
 * each followed by a save. A refresh marks the account id in m_refreshingIDs and runs one
 * coroutine that fetches through the provider maker. It writes the outcome back only if the same
 * account object is still stored. A 60-second timer calls autoRefreshTick, which refreshes
 * everything once the chosen interval has passed since m_lastAutoRefreshAt; startUp sets that
 * baseline and only then starts the timer. Selection and confirmation setters emit only on change.
 */
#include "workspace/Workspace.h"

#include "domain/MockDataFactory.h"
#include "domain/ProviderConnectionMetadata.h"
#include "platform/KeychainStore.h"
#include "platform/NotificationService.h"
#include "platform/Notifier.h"
#include "platform/UserSettings.h"
#include "providers/DateInterval.h"
#include "providers/ProviderContext.h"
#include "providers/ProviderFactory.h"
#include "providers/UsageProvider.h"
#include "providers/UsageProviderError.h"
#include "store/AccountStore.h"
#include "store/ProviderAccount.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace tallyvane {

namespace {

const QString kSampleLoadedMessage = QStringLiteral("Sample snapshot loaded locally");
const QString kRefreshFailedMessage = QStringLiteral("Refresh failed; existing snapshot was kept");

// How many calendar days back a refresh asks for.
constexpr int kRefreshRangeDays = 30;

// The platform's capitalisation: the first letter of every word upper case, every other letter lower case.
QString capitalized(const QString &text)
{
    // Lowering first makes the result independent of the input's case, and only whitespace starts
    // a word, so "TOKENS per-day" becomes "Tokens Per-day".
    QString result = text.toLower();
    bool atWordStart = true;
    for (QChar &character : result) {
        if (character.isSpace()) {
            atWordStart = true;
        } else if (atWordStart) {
            character = character.toUpper();
            atWordStart = false;
        }
    }
    return result;
}

UsageWindow manualWindow(const QString &id, const QString &titleSuffix, UsageHorizon horizon,
    const OnboardingDraft &draft, double used, double limit, std::optional<Instant> resetAt,
    OnboardingResetMode resetMode)
{
    UsageWindow window;
    window.id = id;
    // The text title() gives for the unit, capitalised per word, followed by the suffix, such as "
    // / weekly".
    window.title = capitalized(title(draft.manualUnit)) + titleSuffix;
    window.unit = draft.manualUnit;
    window.horizon = horizon;
    window.used = used;
    window.limit = limit;
    window.resetAt = resetAt;
    window.note = Workspace::manualResetNote(resetMode);
    return window;
}

UsageSnapshot firstManualSnapshot(const std::vector<UsageWindow> &windows, Instant now)
{
    UsageSnapshot snapshot;
    snapshot.source = UsageSource::manual;
    snapshot.capturedAt = now;
    snapshot.windows = windows;
    UsagePoint point;
    point.date = now;
    // Callers pass a non-empty list. The history's single point takes the first window's usage in
    // that window's unit, or 0 when no usage is recorded.
    point.value = windows.front().used.value_or(0.0);
    point.unit = windows.front().unit;
    snapshot.history = { point };
    // A lone window adds a warning; with two windows the warning list stays empty.
    if (windows.size() == 1)
        snapshot.warnings = { QStringLiteral("Only one manual window is configured.") };
    return snapshot;
}

// The detected metadata an official-API account starts from when it has none yet; merging the snapshot into it
// supplies the provider's display name and the capture time.
ProviderConnectionMetadata fallbackMetadata()
{
    ProviderConnectionMetadata metadata;
    metadata.sourceDescription = QStringLiteral("Official provider usage API");
    return metadata;
}

// Removal happens while walking a list, so walk a copy of the matching accounts.
template <typename Predicate>
std::vector<std::shared_ptr<ProviderAccount>> accountsWhere(const AccountStore &store, Predicate predicate)
{
    // The shared pointers are copied, so removing an account from the store neither shifts this
    // list nor frees an object still being walked.
    std::vector<std::shared_ptr<ProviderAccount>> matching;
    for (const auto &account : store.accounts()) {
        if (predicate(*account))
            matching.push_back(account);
    }
    return matching;
}

} // namespace

Workspace::Workspace(AccountStore &store, UserSettings &settings, std::shared_ptr<const Clock> clock,
    std::shared_ptr<Notifier> notifier, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_settings(settings)
    , m_clock(std::move(clock))
    , m_notifier(std::move(notifier))
    , m_autoRefreshTimer(this)
{
    // Captures the clock pointer rather than the workspace, so the default maker builds each
    // provider from the account and the clock alone.
    m_providerMaker = [clock = m_clock](const std::shared_ptr<ProviderAccount> &account) {
        ProviderContext context;
        context.clock = clock;
        return ProviderFactory::make(*account, context);
    };

    m_autoRefreshTimer.setObjectName(QStringLiteral("autoRefreshTimer"));
    m_autoRefreshTimer.setInterval(kAutoRefreshTickMilliseconds);
    // Qt's precise timer type keeps the 60-second interval to millisecond accuracy instead of the
    // coarser accuracy Qt may otherwise apply.
    m_autoRefreshTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_autoRefreshTimer, &QTimer::timeout, this, [this] { autoRefreshTick(m_clock->now()); });

    // Permission is asked for again each time notices are switched on; switching them off asks nothing.
    connect(&m_settings, &UserSettings::changed, this, [this](const QString &key) {
        // Reacts only to this one key, and only when it now reads as enabled and a notifier
        // exists.
        if (key == UserSettings::kThresholdNotificationsEnabled && m_settings.thresholdNotificationsEnabled()
            && m_notifier)
            m_notifier->requestAuthorization();
    });
}

Workspace::~Workspace() = default;

void Workspace::setProviderMaker(ProviderMaker maker)
{
    m_providerMaker = std::move(maker);
}

const std::vector<std::shared_ptr<ProviderAccount>> &Workspace::accounts() const
{
    return m_store.accounts();
}

void Workspace::setSelection(const SidebarSelection &selection)
{
    if (m_selection == selection)
        return;
    m_selection = selection;
    emit selectionChanged();
}

void Workspace::setShowDeleteConfirmation(bool show)
{
    // Keeps the remembered target and changes only the flag.
    setDeleteTarget(m_deleteTargetID, show);
}

void Workspace::setShowSampleClearConfirmation(bool show)
{
    if (m_showSampleClearConfirmation == show)
        return;
    m_showSampleClearConfirmation = show;
    emit sampleClearConfirmationChanged();
}

void Workspace::setDeleteTarget(std::optional<QUuid> id, bool showConfirmation)
{
    // Both fields change together under one signal; a call that changes neither emits nothing.
    if (m_deleteTargetID == id && m_showDeleteConfirmation == showConfirmation)
        return;
    m_deleteTargetID = id;
    m_showDeleteConfirmation = showConfirmation;
    emit deleteConfirmationChanged();
}

void Workspace::startUp()
{
    migrateLegacyBrowserConnections();
    // Until here the baseline is kDistantPast, which would make the first tick due at once.
    // Setting it to now delays the first automatic refresh by a whole interval, such as 30
    // minutes.
    m_lastAutoRefreshAt = m_clock->now();
    if (m_settings.thresholdNotificationsEnabled() && m_notifier)
        m_notifier->requestAuthorization();
    m_autoRefreshTimer.start();
}

void Workspace::saveIgnoringErrors()
{
    // Outside account creation a failed save keeps its changes in memory for the next save; nothing is shown.
    m_store.save();
}

// Account creation ---------------------------------------------------------------------------------------------

bool Workspace::createOnboardingAccount(const OnboardingDraft &draft)
{
    // One reading of the clock serves createdAt and the first snapshot's times, so they match
    // exactly.
    const Instant now = m_clock->now();
    ProviderAccount::Parameters parameters;
    parameters.provider = draft.provider;
    parameters.label = draft.normalizedLabel();
    parameters.accountKind = draft.accountKind;
    parameters.connectionMode = draft.connectionMode;
    parameters.createdAt = now;
    // These are only a starting point; each of the four modes handled below overwrites status and
    // message.
    parameters.syncStatus = SyncStatus::needsAttention;
    parameters.syncMessage = QStringLiteral("Ready for its first refresh");
    const auto account = ProviderAccount::create(parameters);

    if (draft.connectionMetadata)
        static_cast<void>(account->applyDetectedMetadata(draft.connectionMetadata));

    if (draft.connectionMode == ConnectionMode::apiKey) {
        try {
            // The key is written before the account reaches the store. If writing throws, false is
            // returned with nothing inserted and nothing saved.
            KeychainStore::save(draft.apiKey, account->secretReference());
        } catch (...) {
            // The account never entered the store; the wizard keeps the input and shows its own message.
            return false;
        }
    }

    // setSnapshot makes the snapshot current and record adds it to the history. The refresh time
    // is passed in because the API-key path uses the metadata's capture time, not now.
    const auto setFirstSnapshot = [&account](const UsageSnapshot &snapshot, Instant refreshedAt) {
        static_cast<void>(account->setSnapshot(snapshot));
        static_cast<void>(account->record(snapshot));
        account->setLastRefreshAt(refreshedAt);
    };
    const auto setState = [&account](SyncStatus status, const QString &message) {
        account->setSyncStatus(status);
        account->setSyncMessage(message);
    };

    // Only mock accounts carry the sample flag, which clearSampleData later selects on.
    account->setSampleDataEnabled(draft.connectionMode == ConnectionMode::mock);
    switch (draft.connectionMode) {
    case ConnectionMode::mock:
        setFirstSnapshot(MockDataFactory::snapshot(account->id(), account->provider(), now), now);
        setState(SyncStatus::current, kSampleLoadedMessage);
        break;
    case ConnectionMode::manual: {
        // Empty when neither the short nor the weekly pair has both limit and usage filled in.
        const std::vector<UsageWindow> windows = onboardingManualWindows(draft);
        if (windows.empty()) {
            setState(SyncStatus::needsAttention,
                QStringLiteral("Add a limit from Edit Subscription when you\u2019re ready"));
        } else {
            setFirstSnapshot(firstManualSnapshot(windows, now), now);
            // One window counts as partial; both short and weekly windows count as current.
            if (windows.size() == 1)
                setState(SyncStatus::partial, QStringLiteral("One manual window is being tracked"));
            else
                setState(SyncStatus::current, QStringLiteral("Manual limits saved"));
        }
        break;
    }
    case ConnectionMode::apiKey: {
        // Without metadata there is no initial snapshot to start from.
        const std::optional<UsageSnapshot> initial
            = draft.connectionMetadata ? draft.connectionMetadata->initialSnapshot() : std::nullopt;
        if (initial) {
            setFirstSnapshot(*initial, draft.connectionMetadata->capturedAt);
            setState(SyncStatus::partial, QStringLiteral("Connected \u2014 caps detected; refresh for current usage"));
        } else {
            setState(SyncStatus::needsAttention,
                QStringLiteral("Key verified \u2014 press Refresh for the first usage signal"));
        }
        break;
    }
    // A provider-page connection gets no snapshot, only a message pointing to manual tracking.
    case ConnectionMode::browser:
        setState(SyncStatus::needsAttention,
            QStringLiteral("Provider page opened for reference \u2014 choose Manual tracking to monitor limits"));
        break;
    }

    // The account is inserted, then saved. If the save fails, the key written above and the
    // insertion are both undone before returning false.
    m_store.insert(account);
    if (!m_store.save()) {
        // Only the API-key mode wrote a keychain item, so only it has one to remove.
        if (draft.connectionMode == ConnectionMode::apiKey)
            KeychainStore::remove(account->secretReference());
        // Withdraws the pending insertion so no later save writes a half-reported account.
        m_store.remove(account);
        return false;
    }
    // Selection moves to the new account only once it is saved.
    setSelection(SidebarSelection::ofAccount(account->id()));
    return true;
}

std::vector<UsageWindow> Workspace::onboardingManualWindows(const OnboardingDraft &draft)
{
    std::vector<UsageWindow> windows;
    // A window needs both its limit and its usage: a limit of 100 with no usage entered adds no
    // short window.
    if (draft.manualShortLimit && draft.manualShortUsed) {
        windows.push_back(manualWindow(QStringLiteral("onboarding-short"), QStringLiteral(" / current window"),
            UsageHorizon::shortTerm, draft, *draft.manualShortUsed, *draft.manualShortLimit, draft.shortResetAt(),
            draft.manualShortResetMode));
    }
    if (draft.manualWeeklyLimit && draft.manualWeeklyUsed) {
        windows.push_back(
            manualWindow(QStringLiteral("onboarding-weekly"), QStringLiteral(" / weekly"), UsageHorizon::weekly, draft,
                *draft.manualWeeklyUsed, *draft.manualWeeklyLimit, draft.weeklyResetAt(), draft.manualWeeklyResetMode));
    }
    return windows;
}

QString Workspace::manualResetNote(OnboardingResetMode mode)
{
    // setTime gets no extra wording and falls to the plain note after the switch, as would any
    // unlisted value.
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

// Lifecycle actions --------------------------------------------------------------------------------------------

void Workspace::createDemoAccounts()
{
    // Any existing account, sample or not, stops the seeding.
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
        // The clock is read per sample, so each account gets its own creation time.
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
        account->setLastRefreshAt(now);
        account->setSyncStatus(SyncStatus::current);
        account->setSyncMessage(kSampleLoadedMessage);
        m_store.insert(account);
    }
    // The seeded flag is set even when the save failed, since saveIgnoringErrors reports nothing.
    saveIgnoringErrors();
    m_settings.setDidSeedSampleAccounts(true);
}

void Workspace::requestDelete(const QUuid &id)
{
    setDeleteTarget(id, true);
}

void Workspace::deleteSelectedAccount()
{
    // The remembered target wins over the selection. With target A and account B selected, A is
    // deleted; with no target and the overview selected, nothing is.
    std::optional<QUuid> target = m_deleteTargetID;
    if (!target && m_selection.kind == SidebarSelection::Kind::account)
        target = m_selection.accountID;
    if (!target)
        return;
    const auto account = m_store.account(*target);
    // An id no longer in the store leaves everything, including the remembered target, as it was.
    if (!account)
        return;

    // The keychain secret is removed before the account leaves the store.
    KeychainStore::remove(account->secretReference());
    m_store.remove(account);
    saveIgnoringErrors();
    // The target is forgotten, but the flag keeps its value for the dialog to lower.
    setDeleteTarget(std::nullopt, m_showDeleteConfirmation);
    // The selection returns to the overview whichever account was deleted, since the selected one
    // may be gone.
    setSelection(SidebarSelection::overview());
}

void Workspace::clearSampleData()
{
    // Sample accounts are those with the sample flag set, whatever their connection mode is now.
    const auto samples
        = accountsWhere(m_store, [](const ProviderAccount &account) { return account.sampleDataEnabled(); });
    if (samples.empty())
        return;
    for (const auto &account : samples) {
        KeychainStore::remove(account->secretReference());
        m_store.remove(account);
    }
    saveIgnoringErrors();
    // Reached only when at least one account was removed, even if the selected account was not a
    // sample.
    setSelection(SidebarSelection::overview());
}

void Workspace::logout(const std::shared_ptr<ProviderAccount> &account)
{
    if (!account)
        return;
    // The account itself stays in the store; only its secret and connection details go.
    KeychainStore::remove(account->secretReference());
    account->setSampleDataEnabled(false);
    static_cast<void>(account->setDetectedMetadata(std::nullopt));
    account->setConnectionMode(ConnectionMode::manual);
    account->setSyncStatus(SyncStatus::needsAttention);
    account->setSyncMessage(QStringLiteral("Signed out \u2014 enter manual limits or reconnect an official API key"));
    saveIgnoringErrors();
}

void Workspace::migrateLegacyBrowserConnections()
{
    const auto legacy = accountsWhere(
        m_store, [](const ProviderAccount &account) { return account.connectionMode() == ConnectionMode::browser; });
    if (legacy.empty())
        return;
    for (const auto &account : legacy) {
        account->setConnectionMode(ConnectionMode::manual);
        static_cast<void>(account->setDetectedMetadata(std::nullopt));
        account->setIdentityDetail(QStringLiteral(""));
        account->setModelScope(QStringLiteral(""));
        account->setSampleDataEnabled(false);
        account->setSyncStatus(SyncStatus::needsAttention);
        account->setSyncMessage(
            QStringLiteral("Legacy provider link removed \u2014 enter manual limits to monitor this account"));
    }
    // One save covers every converted account; when none are found, the early return skips the
    // save.
    saveIgnoringErrors();
}

// Refresh ------------------------------------------------------------------------------------------------------

void Workspace::refreshAllAccounts()
{
    // A copy: a refresh that completes at once must not disturb the walk.
    const auto all = m_store.accounts();
    for (const auto &account : all)
        refresh(account);
}

void Workspace::refreshSelection()
{
    switch (m_selection.kind) {
    case SidebarSelection::Kind::provider: {
        const AIProvider provider = m_selection.provider;
        // Every account of the selected provider, walked through a copy of the matches.
        for (const auto &account : accountsWhere(
                 m_store, [provider](const ProviderAccount &candidate) { return candidate.provider() == provider; }))
            refresh(account);
        break;
    }
    case SidebarSelection::Kind::account:
        // A selected id no longer in the store refreshes nothing.
        if (const auto account = m_store.account(m_selection.accountID))
            refresh(account);
        break;
    case SidebarSelection::Kind::overview:
        refreshAllAccounts();
        break;
    }
}

void Workspace::refresh(const std::shared_ptr<ProviderAccount> &account)
{
    // A null account, or one whose refresh is still out, is ignored, so two quick calls start only
    // one fetch.
    if (!account || m_refreshingIDs.contains(account->id()))
        return;
    // The id is marked and announced before the coroutine starts, because the coroutine may finish
    // and call endRefresh before runRefresh returns.
    m_refreshingIDs.insert(account->id());
    emit refreshingChanged(account->id());
    // Fire and forget: the coroutine frees itself when it ends.
    runRefresh(account);
}

SyncStatus Workspace::status(const UsageProviderError &error)
{
    // Maps each error kind to the status shown for the account; server errors and malformed
    // responses both count as offline.
    switch (error.kind()) {
    case UsageProviderError::Kind::unsupported:
        return SyncStatus::unsupported;
    case UsageProviderError::Kind::server:
    case UsageProviderError::Kind::malformedResponse:
        return SyncStatus::offline;
    case UsageProviderError::Kind::missingCredential:
    case UsageProviderError::Kind::unauthorized:
        return SyncStatus::unauthorized;
    case UsageProviderError::Kind::rateLimited:
        return SyncStatus::rateLimited;
    }
    // A kind outside the listed ones also reads as offline.
    return SyncStatus::offline;
}

QCoro::Task<> Workspace::runRefresh(std::shared_ptr<ProviderAccount> account)
{
    const QUuid id = account->id();
    // Watches the workspace across the suspension, since a plain this could dangle after the
    // co_await.
    const QPointer<Workspace> self(this);
    std::optional<UsageSnapshot> snapshot;
    std::exception_ptr error;
    try {
        // The provider is chosen, and the secret read, when the task begins; it must outlive the fetch.
        const std::unique_ptr<UsageProvider> provider = m_providerMaker(account);
        const Instant now = m_clock->now();
        // The range runs 30 calendar days back from now. If that date is not a finite value, the
        // range shrinks to the single instant now.
        Instant start = addingCalendarDays(now, -kRefreshRangeDays);
        if (!std::isfinite(start))
            start = now;
        // An exception from the maker or from the fetch is caught alike, leaving snapshot empty.
        snapshot = co_await provider->fetchUsage(account, DateInterval { .start = start, .end = now });
    } catch (...) {
        error = std::current_exception();
    }
    // The window may have closed while the request was out: nothing is left to write to.
    if (!self)
        co_return;

    // The account may have been deleted meanwhile; writing to it, or saving, would bring nothing back but could
    // resurrect a removed row. Drop the result. The result belongs to the account object this task holds, never to
    // another record that happens to carry the same id.
    const auto &stored = m_store.accounts();
    if (std::find(stored.cbegin(), stored.cend(), account) != stored.cend()) {
        if (snapshot)
            applyRefreshSuccess(*account, *snapshot);
        else
            applyRefreshFailure(*account, error);
        // Saved once per finished refresh of a stored account, whether it succeeded or failed.
        saveIgnoringErrors();
    }
    // Runs whether or not the account was still stored, clearing the in-flight mark so a later
    // refresh can start.
    endRefresh(id);
}

void Workspace::applyRefreshSuccess(ProviderAccount &account, const UsageSnapshot &snapshot)
{
    // A snapshot that cannot be stored is no success: keep the previous one and say so.
    if (!account.setSnapshot(snapshot)) {
        // A null error gives the default offline status and the message saying the previous
        // snapshot was kept.
        applyRefreshFailure(account, nullptr);
        return;
    }
    static_cast<void>(account.record(snapshot));
    if (snapshot.source == UsageSource::officialAPI) {
        // Existing metadata, or the fallback when there is none, is merged with the official
        // snapshot and stored again.
        const ProviderConnectionMetadata base = account.detectedMetadata().value_or(fallbackMetadata());
        static_cast<void>(account.applyDetectedMetadata(base.merging(snapshot, account.provider())));
    }
    // The refresh time is when the result was applied, read from the clock, not the snapshot's
    // capture time.
    account.setLastRefreshAt(m_clock->now());
    const bool partial = snapshot.isPartial();
    account.setSyncStatus(partial ? SyncStatus::partial : SyncStatus::current);
    account.setSyncMessage(
        partial ? QStringLiteral("Refresh completed with warnings") : QStringLiteral("Refresh completed"));
    // Urgency is judged only after a successful refresh; a failure leaves the notice state
    // unchanged.
    applyUrgentNotice(account);
}

void Workspace::applyRefreshFailure(ProviderAccount &account, const std::exception_ptr &error)
{
    SyncStatus syncStatus = SyncStatus::offline;
    QString message = kRefreshFailedMessage;
    if (error) {
        try {
            // Rethrown only to learn its type: a provider error brings its own status and
            // description.
            std::rethrow_exception(error);
        } catch (const UsageProviderError &providerError) {
            syncStatus = status(providerError);
            message = providerError.errorDescription();
        } catch (...) {
            // Network, decoding and any other error keep the defaults above.
        }
    }
    account.setSyncStatus(syncStatus);
    account.setSyncMessage(message);
}

void Workspace::applyUrgentNotice(ProviderAccount &account)
{
    // One notice per urgent episode: the id stays until a successful refresh finds the account calm again.
    const bool urgent = account.pulse(m_clock->now()) == UsageHealth::urgent;
    if (!urgent) {
        // Calm again: forgetting the id lets the next urgent episode post a fresh notice.
        m_notifiedUrgentIDs.remove(account.id());
        return;
    }
    // With notices off, the id is not recorded. If notices are switched on while the account stays
    // urgent, the next successful refresh posts one.
    if (!m_settings.thresholdNotificationsEnabled() || m_notifiedUrgentIDs.contains(account.id()))
        return;
    if (m_notifier)
        m_notifier->post(NotificationService::makeUrgentRequest(account));
    // Recorded even without a notifier, so the episode counts as told and nothing is posted for it
    // later.
    m_notifiedUrgentIDs.insert(account.id());
}

void Workspace::endRefresh(const QUuid &id)
{
    // Removed before the signals fire, so listeners reading refreshingIDs already see the refresh
    // as over.
    m_refreshingIDs.remove(id);
    emit refreshingChanged(id);
    emit refreshFinished(id);
}

// Automatic refresh --------------------------------------------------------------------------------------------

int Workspace::autoRefreshMinutes() const
{
    // Only the intervals the settings form offers; a hand-edited 0 would otherwise refresh every account every tick.
    const int minutes = m_settings.autoRefreshMinutes();
    // Example: a stored 45 or 0 falls back to the default, while 30 is used as is.
    return (minutes == 15 || minutes == 30 || minutes == 60) ? minutes : UserSettings::kDefaultAutoRefreshMinutes;
}

void Workspace::autoRefreshTick(Instant tickTime)
{
    // While automatic refresh is off, the baseline does not move. Turning it back on then
    // refreshes at the next tick if the interval has passed meanwhile.
    if (!m_settings.autoRefreshEnabled())
        return;
    // Times are in seconds. With 30 minutes, a tick refreshes once at least 1800 seconds separate
    // it from the baseline; at 1799 nothing happens.
    if (tickTime - m_lastAutoRefreshAt < autoRefreshMinutes() * 60.0)
        return;
    // The baseline becomes the tick's own time, so the next interval counts from this refresh.
    m_lastAutoRefreshAt = tickTime;
    refreshAllAccounts();
}

} // namespace tallyvane
