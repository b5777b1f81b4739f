/*
 * Drives the wizard for a view that holds no logic of its own. The view calls the setters and
 * moves, and each one that changes what the pages show emits `changed`. `next` builds a Check and
 * asks OnboardingPageRules whether the page may be left. On the connection page it hands the draft
 * to the host's onCreateAccount. The connection check runs through ConnectionTest and reports in a
 * callback that sets the verification and metadata. `dropVerification` cancels and clears both
 * whenever the key, provider or mode changes. `appear` and `disappear` bracket each showing, and
 * `close` ends with the host's dismiss.
 */
#include "workspace/onboarding/OnboardingSession.h"

#include "domain/SystemClock.h"
#include "workspace/onboarding/OnboardingPageRules.h"

namespace tallyvane {

// Members start up in declaration order. m_clock reads the context after it has been moved in,
// falling back to SystemClock when the context has none. m_fields then takes its first dates from
// that clock.
OnboardingSession::OnboardingSession(UserSettings &settings, Callbacks callbacks, Context context, QObject *parent)
    : QObject(parent)
    , m_draftStore(settings)
    , m_callbacks(std::move(callbacks))
    , m_context(std::move(context))
    , m_clock(m_context.clock ? m_context.clock : std::make_shared<SystemClock>())
    , m_connectionTest(std::make_unique<ConnectionTest>(m_context.connector))
    , m_fields(OnboardingFields::initial(m_clock->now()))
{
}

OnboardingSession::~OnboardingSession() = default;

bool OnboardingSession::isDuplicateName() const
{
    return OnboardingPageRules::isDuplicateName(m_fields.label, m_context.existingLabels, m_context.labelExists);
}

void OnboardingSession::appear()
{
    // Lets testConnection run again after an earlier disappear set m_closed.
    m_closed = false;
    restoreDraftIfNeeded();
    focusCurrentField();
    emit changed();
}

void OnboardingSession::disappear()
{
    // Clears the key, verification and metadata. m_closed then makes testConnection refuse until
    // the next appear.
    m_connectionTest->cancel();
    m_isTestingConnection = false;
    m_fields.apiKey.clear();
    m_connectionVerified = false;
    m_connectionMetadata.reset();
    m_closed = true;
    emit changed();
}

void OnboardingSession::close()
{
    disappear();
    // Last: the host may take the wizard down from here.
    if (m_callbacks.dismiss)
        m_callbacks.dismiss();
}

void OnboardingSession::restoreDraftIfNeeded()
{
    // Once the user is past welcome, showing the wizard again does not overwrite what they typed
    // with the stored draft.
    if (m_page != OnboardingPage::welcome)
        return;
    const OnboardingSavedDraft saved = m_draftStore.load();
    if (!saved.exists())
        return;
    m_hasSavedDraft = true;
    // startSetup reads this page to resume where the draft was saved.
    m_resumePage = saved.restoreInto(m_fields);
    emit changed();
}

void OnboardingSession::saveDraftAndDismiss()
{
    // While a check runs, "Save for later" does nothing.
    if (m_isTestingConnection)
        return;
    m_draftStore.save(OnboardingSavedDraft::of(m_fields, m_page));
    close();
}

void OnboardingSession::clearSavedDraft()
{
    m_draftStore.clear();
    m_hasSavedDraft = false;
    emit changed();
}

// Starts a fresh setup from the ready page: new fields from the clock, no verification or message,
// no stored draft, and the provider page.
void OnboardingSession::resetForAnother()
{
    m_fields = OnboardingFields::initial(m_clock->now());
    dropVerification();
    m_validationMessage.reset();
    clearSavedDraft();
    setPage(OnboardingPage::provider);
    emit changed();
}

OnboardingDraft OnboardingSession::makeDraft() const
{
    return OnboardingPageRules::makeDraft(m_fields, m_connectionMetadata);
}

void OnboardingSession::next()
{
    // "Add subscription" waits for a running check; Return must not slip past it.
    if (m_page == OnboardingPage::connection && m_isTestingConnection)
        return;
    // `now` is taken here, so rules that depend on time judge against the moment Next was pressed.
    const OnboardingPageRules::Check check { .page = m_page,
        .fields = m_fields,
        .connectionVerified = m_connectionVerified,
        .duplicateName = isDuplicateName(),
        .now = m_clock->now() };
    if (const std::optional<QString> message = OnboardingPageRules::validationMessage(check)) {
        m_validationMessage = message;
        // When the rules name no field, focus clears m_focusedField and no focusRequested is sent.
        focus(OnboardingPageRules::firstInvalidField(check));
        emit changed();
        return;
    }
    switch (m_page) {
    case OnboardingPage::welcome:
    case OnboardingPage::provider:
    case OnboardingPage::name:
        // Advances one page: welcome to provider, provider to name, name to connection.
        setPage(static_cast<OnboardingPage>(pageNumber(m_page) + 1));
        return;
    case OnboardingPage::connection: {
        QString failure;
        // With no onCreateAccount callback this counts as a failure, and the message falls back to
        // kSaveFailed.
        if (m_callbacks.onCreateAccount && m_callbacks.onCreateAccount(makeDraft(), failure)) {
            clearSavedDraft();
            setPage(OnboardingPage::ready);
        } else {
            m_validationMessage = failure.isEmpty() ? OnboardingPageRules::kSaveFailed : failure;
            emit changed();
            emit creationFailed();
        }
        return;
    }
    case OnboardingPage::ready:
        return;
    }
}

void OnboardingSession::back()
{
    // Welcome and ready have no Back. Provider goes back to welcome.
    if (m_page == OnboardingPage::provider || m_page == OnboardingPage::name || m_page == OnboardingPage::connection)
        setPage(static_cast<OnboardingPage>(pageNumber(m_page) - 1));
}

void OnboardingSession::startSetup()
{
    setPage(m_hasSavedDraft ? m_resumePage : OnboardingPage::provider);
}

void OnboardingSession::startOver()
{
    clearSavedDraft();
    setPage(OnboardingPage::provider);
}

// The draft is cleared and both host callbacks run before close, because dismiss at its end may
// take the wizard down.
void OnboardingSession::trySampleWorkspace()
{
    clearSavedDraft();
    if (m_callbacks.onExploreSample)
        m_callbacks.onExploreSample();
    if (m_callbacks.onFinish)
        m_callbacks.onFinish();
    close();
}

void OnboardingSession::later()
{
    close();
}

void OnboardingSession::openDashboard()
{
    if (m_callbacks.onFinish)
        m_callbacks.onFinish();
    close();
}

void OnboardingSession::selectProvider(AIProvider provider)
{
    // Picking the same provider again keeps everything typed so far.
    if (provider == m_fields.provider)
        return;
    const ConnectionMode mode = m_fields.connectionMode;
    // Every field is reset, the label and key included; only the mode carries over. For example,
    // going from OpenAI with key mode to another provider switches the mode to manual, since key
    // mode is OpenAI's alone.
    m_fields = OnboardingFields::initial(m_clock->now());
    m_fields.provider = provider;
    m_fields.manualUnit = OnboardingFields::defaultUnit(provider);
    m_fields.connectionMode
        = provider != AIProvider::openAI && mode == ConnectionMode::apiKey ? ConnectionMode::manual : mode;
    dropVerification();
    m_validationMessage.reset();
    emit changed();
}

void OnboardingSession::selectConnectionMode(ConnectionMode mode)
{
    // The validation message always goes, but verification is dropped only on a real change of
    // mode.
    const bool changedMode = mode != m_fields.connectionMode;
    m_fields.connectionMode = mode;
    m_validationMessage.reset();
    if (changedMode)
        dropVerification();
    // Leaving key mode forgets the key and the check's sentence.
    if (mode != ConnectionMode::apiKey) {
        m_fields.apiKey.clear();
        m_connectionTestMessage.reset();
        m_connectionTestFailed = false;
    }
    // The manual-only confirmations do not survive a switch away from manual mode.
    if (mode != ConnectionMode::manual) {
        m_fields.manualOverageConfirmed = false;
        m_fields.overdueResetConfirmed = false;
    }
    emit changed();
}

void OnboardingSession::setLabel(const QString &label)
{
    if (label == m_fields.label)
        return;
    m_fields.label = label;
    // A confirmation holds only for the label it was given for; any edit asks again.
    m_fields.duplicateNameConfirmed = false;
    emit changed();
}

void OnboardingSession::confirmDuplicateName()
{
    m_fields.duplicateNameConfirmed = true;
    m_validationMessage.reset();
    emit changed();
}

void OnboardingSession::setApiKey(const QString &key)
{
    if (key == m_fields.apiKey)
        return;
    m_fields.apiKey = key;
    // The comparison is on the raw text, so adding a space drops verification even though the
    // trimmed key, the one that was checked, is the same.
    dropVerification();
    emit changed();
}

void OnboardingSession::setManualUnit(UsageUnit unit)
{
    m_fields.manualUnit = unit;
    emit changed();
}

void OnboardingSession::setManualText(OnboardingFocusField field, const QString &text)
{
    switch (field) {
    case OnboardingFocusField::shortUsed:
        m_fields.shortUsed = text;
        break;
    case OnboardingFocusField::shortLimit:
        m_fields.shortLimit = text;
        break;
    case OnboardingFocusField::weeklyUsed:
        m_fields.weeklyUsed = text;
        break;
    case OnboardingFocusField::weeklyLimit:
        m_fields.weeklyLimit = text;
        break;
    case OnboardingFocusField::label:
    case OnboardingFocusField::apiKey:
    case OnboardingFocusField::choice:
        // These fields are not manual numbers: nothing is stored and no change is emitted.
        return;
    }
    emit changed();
}

void OnboardingSession::setResetMode(Window window, OnboardingResetMode mode)
{
    (window == Window::current ? m_fields.shortResetMode : m_fields.weeklyResetMode) = mode;
    emit changed();
}

void OnboardingSession::setResetDate(Window window, Instant date)
{
    (window == Window::current ? m_fields.shortResetDate : m_fields.weeklyResetDate) = date;
    emit changed();
}

void OnboardingSession::setOverageConfirmed(bool confirmed)
{
    m_fields.manualOverageConfirmed = confirmed;
    emit changed();
}

void OnboardingSession::setOverdueConfirmed(bool confirmed)
{
    m_fields.overdueResetConfirmed = confirmed;
    emit changed();
}

void OnboardingSession::testConnection()
{
    if (m_isTestingConnection || m_closed)
        return;
    // A key of only spaces counts as none and is reported as a prompt, not as a failed check.
    const QString key = m_fields.apiKey.trimmed();
    if (key.isEmpty()) {
        m_connectionTestMessage = OnboardingPageRules::kPasteKeyFirst;
        m_connectionTestFailed = false;
        focus(OnboardingFocusField::apiKey);
        emit changed();
        return;
    }
    m_isTestingConnection = true;
    m_connectionVerified = false;
    m_connectionMetadata.reset();
    m_connectionTestMessage = OnboardingPageRules::kChecking;
    m_connectionTestFailed = false;
    ConnectionTest::Request request;
    request.key = key;
    // The request always names OpenAI and an API account, whatever provider the fields hold, since
    // only OpenAI has a key mode.
    request.provider = AIProvider::openAI;
    request.label = m_fields.label;
    request.accountKind = AccountKind::api;
    // The check reports only while the key, provider and mode stay as they are now: any change cancels it.
    m_connectionTest->start(request, [this](const ConnectionTest::Outcome &outcome) {
        m_isTestingConnection = false;
        if (outcome.kind == ConnectionTest::Outcome::Kind::connected) {
            m_connectionVerified = true;
            m_connectionMetadata = outcome.metadata;
            // The sentence asking for a test is no longer true once one has passed.
            if (m_validationMessage == OnboardingPageRules::kTestFirst)
                m_validationMessage.reset();
        }
        m_connectionTestMessage = OnboardingPageRules::connectionMessage(outcome);
        // Every outcome except connected is shown as a failure, even when metadata was set above
        // only for connected.
        m_connectionTestFailed = outcome.kind != ConnectionTest::Outcome::Kind::connected;
        emit changed();
    });
    emit changed();
}

void OnboardingSession::cancelConnectionTest()
{
    m_connectionTest->cancel();
    m_isTestingConnection = false;
    // A cancel the user chose is shown as a notice, not a failure.
    m_connectionTestMessage = OnboardingPageRules::kCancelled;
    m_connectionTestFailed = false;
    emit changed();
}

void OnboardingSession::setPage(OnboardingPage page)
{
    // Setting the same page keeps the validation message and leaves the focus where it is.
    if (page == m_page)
        return;
    m_page = page;
    m_validationMessage.reset();
    focusCurrentField();
    emit changed();
}

void OnboardingSession::focus(std::optional<OnboardingFocusField> field)
{
    m_focusedField = field;
    if (field)
        emit focusRequested(*field);
}

void OnboardingSession::focusCurrentField()
{
    focus(OnboardingPageRules::currentField(m_page, m_fields.connectionMode));
}

void OnboardingSession::dropVerification()
{
    // Cancels only a running check. The fields below are cleared either way.
    if (m_isTestingConnection) {
        m_connectionTest->cancel();
        m_isTestingConnection = false;
    }
    m_connectionVerified = false;
    m_connectionMetadata.reset();
    m_connectionTestMessage.reset();
    m_connectionTestFailed = false;
}

} // namespace tallyvane
