/*
 * Turns the editor's form and the stored account, if any, into either the sentence of the first
 * failing check or an AccountEdit that says what a save will write. make runs the checks before
 * touching any account, then builds a detached ProviderAccount from the stored values and history
 * (or from fresh parameters for a new account). It applies the form's fields to that copy, clears
 * usage that no longer fits, and sets the sync state for the chosen mode. cleanKey, agentCount and
 * isSampleData serve make and are also called on their own, for instance by the connection test.
 */
#include "workspace/editor/AccountEditPlan.h"

#include "domain/CredentialLifecycle.h"
#include "domain/MockDataFactory.h"
#include "store/ProviderAccount.h"
#include "workspace/editor/AgentBudgetLines.h"
#include "workspace/editor/ManualAllowanceRule.h"

#include <algorithm>
#include <limits>

namespace tallyvane {

const QString AccountEditPlan::kBudgetLinesMessage
    = QStringLiteral("Agent budget lines must use Name|unit|short used|short limit|weekly used|weekly limit.");
const QString AccountEditPlan::kKeyLineBreakMessage
    = QStringLiteral("An API key is a single line. Remove the line breaks and try again.");
const QString AccountEditPlan::kCredentialNotSavedMessage
    = QStringLiteral("The credential could not be saved in the system keychain.");
const QString AccountEditPlan::kNotSavedLocallyMessage = QStringLiteral("The account could not be saved locally.");

namespace {

// Other_Control covers the C0 and C1 control characters such as tab, CR and LF; trimmed() strips
// these only at the ends, so one left inside the key rejects it.
bool breaksLine(QChar c)
{
    const QChar::Category category = c.category();
    return category == QChar::Other_Control || category == QChar::Separator_Line
        || category == QChar::Separator_Paragraph;
}

// Drops the snapshot, its history data and the last refresh time together, so no measurement taken
// under an earlier connection survives.
void clearUsage(ProviderAccount &account)
{
    (void)account.setSnapshot(std::nullopt);
    account.setSnapshotHistoryData(std::nullopt);
    account.setLastRefreshAt(std::nullopt);
}

} // namespace

QString AccountEditPlan::notSavedLocallyMessage(const QString &reason)
{
    // An empty reason falls back to the plain sentence rather than showing empty parentheses.
    return reason.isEmpty() ? kNotSavedLocallyMessage
                            : QStringLiteral("The account could not be saved locally (%1).").arg(reason);
}

std::optional<QString> AccountEditPlan::cleanKey(const QString &typed)
{
    const QString key = typed.trimmed();
    // For example, " sk-abc " becomes "sk-abc", while "sk-a\nbc" gives nothing; blank input gives
    // an empty key, which make treats as no new key.
    if (std::any_of(key.cbegin(), key.cend(), breaksLine))
        return std::nullopt;
    return key;
}

qint64 AccountEditPlan::agentCount(const QString &text)
{
    qsizetype index = 0;
    bool negative = false;
    if (index < text.size() && (text.at(index) == u'+' || text.at(index) == u'-')) {
        negative = text.at(index) == u'-';
        ++index;
    }
    // A lone sign or empty text holds no digits, so it reads as 0.
    if (index == text.size())
        return 0;
    qint64 value = 0;
    for (; index < text.size(); ++index) {
        const QChar c = text.at(index);
        if (c < u'0' || c > u'9')
            return 0;
        // The overflow test below works because value * 10 + digit fits exactly when value <= (max
        // - digit) / 10 with integer division.
        const int digit = c.unicode() - u'0';
        // A number beyond the integer range does not read, like any other text that is not a number.
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
            return 0;
        value = value * 10 + digit;
    }
    // "-5" is read in full so that malformed text and negatives both end as 0; "+7" gives 7.
    return negative ? 0 : value;
}

bool AccountEditPlan::isSampleData(ConnectionMode mode, bool sampleDataEnabled)
{
    // Mock mode is always sample data; manual mode is sample data only with the toggle on; the
    // connected modes never are.
    return mode == ConnectionMode::mock || (mode == ConnectionMode::manual && sampleDataEnabled);
}

std::variant<QString, AccountEdit> AccountEditPlan::make(
    const EditorForm &form, const ProviderAccount *existing, Instant now, const QUuid &newID)
{
    // Checks first, in the order their sentences take precedence; none of them needs the account.
    const std::optional<std::vector<AgentBudget>> budgets = AgentBudgetLines::parse(form.agentBudgetText);
    // A line-specific sentence exists only when an amount failed to read as a number; a wrong
    // field count, an empty name or an unknown unit gets the general format sentence.
    if (!budgets)
        return AgentBudgetLines::unreadAmount(form.agentBudgetText).value_or(kBudgetLinesMessage);
    std::optional<QString> keyToStore;
    if (form.connectionMode == ConnectionMode::apiKey) {
        const std::optional<QString> key = cleanKey(form.secretInput);
        if (!key)
            return kKeyLineBreakMessage;
        // A blank key field in API-key mode leaves keyToStore empty, so the key already stored
        // stays as it is.
        if (!key->isEmpty())
            keyToStore = key;
    }
    std::vector<UsageWindow> manualWindows;
    const bool sample = isSampleData(form.connectionMode, form.sampleDataEnabled);
    // Sample manual accounts get a mock snapshot instead, so their allowances are not checked.
    if (form.connectionMode == ConnectionMode::manual && !sample) {
        auto windows = ManualAllowanceRule::windows(form, now);
        if (const QString *message = std::get_if<QString>(&windows))
            return *message;
        manualWindows = std::get<std::vector<UsageWindow>>(std::move(windows));
    }

    QString label = form.label.trimmed();
    if (label.isEmpty())
        label = shortName(form.provider) + QStringLiteral(" \u00B7 Personal");

    // Used only for a new account; an existing one keeps its id and creation time from its stored
    // values.
    ProviderAccount::Parameters parameters;
    parameters.id = newID;
    parameters.provider = form.provider;
    parameters.label = label;
    parameters.accountKind = form.accountKind;
    parameters.connectionMode = form.connectionMode;
    parameters.createdAt = now;
    // Detached: a copy that belongs to no store, so nothing here reaches disk or any view. It starts from what is
    // stored, entry by entry: values the store cannot hand over now would otherwise be written as empty.
    const std::optional<ProviderAccountValues> existingValues = existing ? existing->readValues() : std::nullopt;
    const std::optional<std::vector<QByteArray>> existingHistory
        = existing ? existing->historyEntryData() : std::nullopt;
    // Building from partial data would write empty values over what is stored, so the save stops
    // here.
    if (existing && (!existingValues || !existingHistory))
        return kNotSavedLocallyMessage;
    ProviderAccount account
        = existing ? ProviderAccount(*existingValues, *existingHistory) : ProviderAccount(parameters);
    const bool wasSample = existing && isSampleData(existing->connectionMode(), existing->sampleDataEnabled());

    AccountEdit edit;
    edit.isNew = existing == nullptr;
    edit.keyToStore = keyToStore;

    const bool providerChanged = existing && existing->provider() != form.provider;
    const bool modeChanged = existing && existing->connectionMode() != form.connectionMode;
    if (providerChanged || modeChanged) {
        clearUsage(account);
        (void)account.setDetectedMetadata(std::nullopt);
        account.setSyncState(SyncStatus::needsAttention,
            QStringLiteral("Connection changed; refresh this subscription to establish a new snapshot"));
        // Only a change of provider or mode can mark the stored key for removal.
        edit.removeStoredKey = CredentialLifecycle::shouldDeleteCredential(
            existing->connectionMode(), form.connectionMode, providerChanged);
    }

    account.setProvider(form.provider);
    account.setLabel(label);
    account.setAccountKind(form.accountKind);
    account.setPlanName(form.planName.trimmed());
    const bool connected
        = form.connectionMode == ConnectionMode::apiKey || form.connectionMode == ConnectionMode::browser;
    // After a change of provider or mode, the form's detected metadata is applied only for
    // connected modes; otherwise the cleared metadata stays cleared.
    if (!(providerChanged || modeChanged) || connected)
        (void)account.applyDetectedMetadata(form.detectedMetadata);
    account.setIdentityDetail(form.identityDetail.trimmed());
    account.setModelScope(form.modelScope.trimmed());
    account.setAgentScope(form.agentScope.trimmed());
    account.setAgentRosterText(form.agentRosterText.trimmed());
    (void)account.setAgentBudgets(*budgets);

    account.setAgentCount(agentCount(form.agentCount));
    account.setRenewalDate(form.hasRenewalDate ? std::optional<Instant>(form.renewalDate) : std::nullopt);
    account.setConnectionMode(form.connectionMode);
    // The computed flag, not the form's, is stored, so API-key and browser accounts are saved with
    // it off.
    account.setSampleDataEnabled(sample);

    // Example: a manual account that had the sample toggle on is saved with it off; wasSample is
    // true and sample false, so the mock snapshot is not kept as real usage.
    if (!sample && (wasSample || form.sampleDataEnabled || providerChanged || modeChanged))
        clearUsage(account);

    if (sample) {
        (void)account.adoptSnapshot(MockDataFactory::snapshot(account.id(), account.provider(), now), now);
        account.setSyncState(SyncStatus::current, QStringLiteral("Sample snapshot loaded locally"));
    } else if (form.connectionMode == ConnectionMode::browser) {
        account.setSyncState(SyncStatus::needsAttention,
            QStringLiteral("Provider page opened for reference \u2014 choose Manual tracking to monitor limits"));
    } else if (form.connectionMode == ConnectionMode::apiKey) {
        account.setSyncState(SyncStatus::needsAttention,
            QStringLiteral("Add a manual allowance or refresh with an official API connection"));
    } else {
        ManualAllowanceRule::apply(account, manualWindows, now);
    }

    edit.values = account.storedValues();
    // A detached account holds its whole history in memory.
    edit.history = account.historyEntryData().value_or(std::vector<QByteArray> {});
    // The comparison is byte for byte against what was read; a new account counts as changed only
    // when it ends with any entries.
    edit.historyChanged = existing ? edit.history != *existingHistory : !edit.history.empty();
    return edit;
}

} // namespace tallyvane
