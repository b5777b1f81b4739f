#pragma once

#include "domain/AIProvider.h"
#include "domain/AccountKind.h"
#include "domain/ProviderConnectionMetadata.h"
#include "providers/ProviderContext.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace tallyvane {

class ProviderAccount;
class UsageProvider;
class UsageProviderError;

// One connection check of a key against a provider's connector, for a form that has not saved anything yet.
//
// At most one check counts at a time: starting another, cancel() or the end of this object drop whatever an earlier
// one brings back, and each start gets a new generation number so a late result can never be mistaken for the
// current one. An optional deadline ends the check on its own (a settled flag plus a single-shot timer); the
// abandoned call keeps running until its own request timeout, and its result is dropped. Main thread only.
class ConnectionTest : public QObject {
    Q_OBJECT

public:
    // How long a check may take before it counts as unreachable, unless a host chooses otherwise.
    static constexpr std::chrono::milliseconds kDefaultTimeLimit { 12000 };
    // What the wizard and the editor say when a check got no answer in time.
    static inline const QString kTimedOutMessage
        = QStringLiteral("We couldn\u2019t reach OpenAI in 12 seconds. Try again or choose manual setup.");

    // Makes the connector for one key; the key is passed on exactly as given.
    using ConnectorMaker = std::function<std::unique_ptr<UsageProvider>(const QString &key)>;
    // The OpenAI connector reached through the given context.
    static ConnectorMaker openAIConnector(ProviderContext context = {});

    // What to check. With `account` set that account is handed to the connector as it is (an existing account is
    // read, never written); otherwise a temporary account is built from the fields below and dropped afterwards.
    // It never enters a store and has no keychain item.
    struct Request {
        QString key;
        std::shared_ptr<ProviderAccount> account;
        AIProvider provider = AIProvider::openAI;
        // "Connection test" when empty; a label of spaces is kept as it is.
        QString label;
        AccountKind accountKind = AccountKind::api;
        QString identityDetail;
    };

    struct Outcome {
        enum class Kind {
            connected, // `metadata` is what the check detected, if anything
            timedOut, // the deadline passed first
            failed // `error` holds what the connector threw
        };

        Kind kind = Kind::failed;
        std::optional<ProviderConnectionMetadata> metadata;
        std::exception_ptr error;

        // The check got no answer in time: the deadline passed, or the connector's request timed out.
        bool ranOutOfTime() const;
        // The thrown provider error, or nullptr for a timeout, a success or any other error.
        const UsageProviderError *providerError() const;
        // The user-facing sentence of a failure: the provider error's own, or the description of a network or
        // decoding error; empty for a success or a timeout.
        QString errorDescription() const;
    };
    using OutcomeHandler = std::function<void(const Outcome &)>;

    explicit ConnectionTest(ConnectorMaker makeConnector = openAIConnector(), QObject *parent = nullptr);
    ~ConnectionTest() override;

    // How often a running deadline looks at the clock again. A timer stands still while the machine sleeps; the
    // deadline is kept on a clock that does not, and this many milliseconds after waking at the latest the check
    // sees that its time is up.
    static constexpr std::chrono::milliseconds kDefaultRecheckInterval { 1000 };

    // Time since some fixed point, on a clock that keeps counting while the machine sleeps.
    using ElapsedClock = std::function<std::chrono::milliseconds()>;
    // The boot-time clock on Linux (a steady clock elsewhere).
    static ElapsedClock bootClock();

    // Nothing means no deadline: the connector's own request timeouts end the check.
    std::optional<std::chrono::milliseconds> timeLimit() const { return m_timeLimit; }
    void setTimeLimit(std::optional<std::chrono::milliseconds> limit) { m_timeLimit = limit; }
    // Tests count the deadline on a clock of their own, looked at as often as they choose.
    void setElapsedClock(ElapsedClock clock) { m_elapsed = std::move(clock); }
    void setRecheckInterval(std::chrono::milliseconds interval) { m_recheckInterval = interval; }

    // The temporary account a request without an account is checked with.
    static std::shared_ptr<ProviderAccount> temporaryAccount(const Request &request);

    // Starts a check and returns its generation. An earlier check still running is dropped without a word.
    // `onOutcome` runs once, later, unless the check is cancelled, replaced or this object goes away first.
    quint64 start(const Request &request, OutcomeHandler onOutcome);
    // Drops the running check, if any: its outcome handler never runs.
    void cancel();

    bool isRunning() const { return m_running; }
    // The generation of the latest start (0 before the first).
    quint64 generation() const { return m_generation; }

signals:
    // A check ended after it had been timed out, cancelled or replaced; its result went nowhere.
    void lateResultDropped(quint64 generation);

private:
    void settle(quint64 generation, const Outcome &outcome);
    void connectorReturned(quint64 generation, const Outcome &outcome);
    // Times out when the deadline has passed, otherwise waits until it passes or the next look at the clock.
    void watchDeadline();

    ConnectorMaker m_makeConnector;
    std::optional<std::chrono::milliseconds> m_timeLimit = kDefaultTimeLimit;
    ElapsedClock m_elapsed = bootClock();
    std::chrono::milliseconds m_recheckInterval = kDefaultRecheckInterval;
    std::chrono::milliseconds m_deadlineAt { 0 };
    QTimer m_deadline;
    OutcomeHandler m_onOutcome;
    quint64 m_generation = 0;
    bool m_running = false;
};

} // namespace tallyvane
