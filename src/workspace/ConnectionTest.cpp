/*
 * Runs each connection check as a detached coroutine and hands its outcome on only while that
 * check is still the current one. start() bumps the generation, arms the deadline timer and
 * launches runCheck. The coroutine reports through connectorReturned and the deadline through
 * watchDeadline; both end in settle, which clears the running flag and runs the handler once, so
 * whichever path comes second finds nothing to do. Outcome keeps the thrown exception whole and
 * classifies it later by rethrowing it.
 */
#include "workspace/ConnectionTest.h"

#include "providers/NetworkError.h"
#include "providers/OpenAIUsageProvider.h"
#include "providers/ResponseDecodingError.h"
#include "providers/UsageProviderError.h"
#include "store/ProviderAccount.h"

#include <QCoroTimer>
#include <QPointer>

#include <algorithm>
#include <ctime>

namespace tallyvane {

namespace {

// Owns the connector and the account for as long as the call runs, which may be well after the check that started
// it was settled, cancelled or destroyed.
QCoro::Task<> runCheck(QPointer<ConnectionTest> test, std::unique_ptr<UsageProvider> connector,
    std::shared_ptr<ProviderAccount> account,
    std::function<void(ConnectionTest &, const ConnectionTest::Outcome &)> deliver)
{
    // An answer never reaches the host inside start(): a connector that fails before its first await would
    // otherwise report before the host has finished starting the check.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    ConnectionTest::Outcome outcome;
    try {
        // If the object is destroyed during the zero-length wait, the connector is never called.
        if (test) {
            const ProviderConnection connection = co_await connector->connect(account);
            outcome.kind = ConnectionTest::Outcome::Kind::connected;
            outcome.metadata = connection.metadata;
        }
    } catch (...) {
        // Every exception, typed or not, is kept whole so Outcome can classify it later.
        outcome.kind = ConnectionTest::Outcome::Kind::failed;
        outcome.error = std::current_exception();
    }
    // The QPointer is null once the ConnectionTest is destroyed; the result then goes nowhere and
    // no signal is emitted.
    if (test)
        deliver(*test, outcome);
}

} // namespace

ConnectionTest::ConnectorMaker ConnectionTest::openAIConnector(ProviderContext context)
{
    // The context is captured once and handed to each connector made for a key.
    return [context = std::move(context)](const QString &key) -> std::unique_ptr<UsageProvider> {
        return std::make_unique<OpenAIUsageProvider>(key, context);
    };
}

const UsageProviderError *ConnectionTest::Outcome::providerError() const
{
    if (!error)
        return nullptr;
    try {
        // Rethrowing is the only way to learn the type behind an exception_ptr.
        std::rethrow_exception(error);
    } catch (const UsageProviderError &typed) {
        // The exception_ptr keeps the object alive, and libstdc++ rethrows that very object.
        return &typed;
    } catch (...) {
        return nullptr;
    }
}

bool ConnectionTest::Outcome::ranOutOfTime() const
{
    if (kind == Kind::timedOut)
        return true;
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const NetworkError &typed) {
        // A transfer timeout ends the request as cancelled.
        return typed.code() == QNetworkReply::OperationCanceledError || typed.code() == QNetworkReply::TimeoutError;
    } catch (...) {
        return false;
    }
}

QString ConnectionTest::Outcome::errorDescription() const
{
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const UsageProviderError &typed) {
        return typed.errorDescription();
    } catch (const NetworkError &typed) {
        return typed.errorDescription();
    } catch (const ResponseDecodingError &typed) {
        return typed.errorDescription();
    } catch (const std::exception &typed) {
        // Other standard exceptions give their what() text, decoded from the local 8-bit encoding.
        return QString::fromLocal8Bit(typed.what());
    } catch (...) {
        return QStringLiteral("The connection check failed.");
    }
}

ConnectionTest::ConnectionTest(ConnectorMaker makeConnector, QObject *parent)
    : QObject(parent)
    , m_makeConnector(std::move(makeConnector))
{
    // Fires once; watchDeadline re-arms it each time for at most the recheck interval.
    m_deadline.setSingleShot(true);
    m_deadline.setTimerType(Qt::PreciseTimer);
    connect(&m_deadline, &QTimer::timeout, this, &ConnectionTest::watchDeadline);
}

ConnectionTest::ElapsedClock ConnectionTest::bootClock()
{
    return [] {
#ifdef CLOCK_BOOTTIME
        timespec now {};
        // The boot-time clock is used when it exists and answers; otherwise, or on an error, the
        // steady clock is used.
        if (clock_gettime(CLOCK_BOOTTIME, &now) == 0)
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec));
#endif
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
    };
}

void ConnectionTest::watchDeadline()
{
    if (!m_running)
        return;
    // For example, a 12000 ms limit started at 5000 ms on this clock has its deadline at 17000; at
    // 16500 there are 500 ms left, so the timer waits min(500, 1000) = 500.
    const std::chrono::milliseconds left = m_deadlineAt - m_elapsed();
    if (left <= std::chrono::milliseconds(0)) {
        Outcome outcome;
        outcome.kind = Outcome::Kind::timedOut;
        settle(m_generation, outcome);
        return;
    }
    m_deadline.start(std::min(left, m_recheckInterval));
}

ConnectionTest::~ConnectionTest() = default;

std::shared_ptr<ProviderAccount> ConnectionTest::temporaryAccount(const Request &request)
{
    ProviderAccount::Parameters parameters;
    parameters.provider = request.provider;
    parameters.label = request.label.isEmpty() ? QStringLiteral("Connection test") : request.label;
    parameters.accountKind = request.accountKind;
    parameters.identityDetail = request.identityDetail;
    return ProviderAccount::create(parameters);
}

quint64 ConnectionTest::start(const Request &request, OutcomeHandler onOutcome)
{
    // Stopping first keeps an earlier check's deadline from firing into this one.
    m_deadline.stop();
    // Pre-incremented, so the first start returns 1 and 0 never names a check.
    const quint64 generation = ++m_generation;
    m_running = true;
    m_onOutcome = std::move(onOutcome);
    // With no time limit no timer runs, and only the connector can end the check.
    if (m_timeLimit) {
        m_deadlineAt = m_elapsed() + *m_timeLimit;
        m_deadline.start(std::min(*m_timeLimit, m_recheckInterval));
    }
    // Fire and forget: the coroutine frees itself when the call ends.
    runCheck(QPointer<ConnectionTest>(this), m_makeConnector(request.key),
        request.account ? request.account : temporaryAccount(request),
        [generation](ConnectionTest &test, const Outcome &outcome) { test.connectorReturned(generation, outcome); });
    return generation;
}

void ConnectionTest::cancel()
{
    if (!m_running)
        return;
    // The generation is kept as it is; with the running flag cleared, a result that arrives later
    // goes to lateResultDropped.
    m_running = false;
    m_deadline.stop();
    m_onOutcome = {};
}

void ConnectionTest::connectorReturned(quint64 generation, const Outcome &outcome)
{
    // A result from a replaced, cancelled or timed-out check only raises the signal.
    if (m_running && generation == m_generation)
        settle(generation, outcome);
    else
        emit lateResultDropped(generation);
}

void ConnectionTest::settle(quint64 generation, const Outcome &outcome)
{
    if (!m_running || generation != m_generation)
        return;
    // Cleared before the handler runs, so a start() called from inside the handler begins a fresh
    // check.
    m_running = false;
    m_deadline.stop();
    // The handler may start the next check, which installs its own handler.
    const OutcomeHandler handler = std::exchange(m_onOutcome, {});
    if (handler)
        handler(outcome);
}

} // namespace tallyvane
