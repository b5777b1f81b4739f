#include "workspace/WorkspaceFixture.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace tallyvane::test {

void WorkspaceFixture::SetUp()
{
    ASSERT_TRUE(m_directory.isValid());
    m_clock = std::make_shared<FixedClock>(kNow);
    m_notifier = std::make_shared<RecordingNotifier>();
    m_settings = std::make_unique<UserSettings>(m_directory.filePath(QStringLiteral("settings.ini")));
    QString error;
    m_store = AccountStore::open(m_directory.filePath(QStringLiteral("test.store")), &error);
    ASSERT_TRUE(m_store) << error.toStdString();
    m_workspace = std::make_unique<Workspace>(*m_store, *m_settings, m_clock, m_notifier);
}

void WorkspaceFixture::TearDown()
{
    m_workspace.reset();
    m_reopenedStores.clear();
    m_store.reset();
    m_settings.reset();
}

std::shared_ptr<ProviderAccount> WorkspaceFixture::addAccount(ProviderAccount::Parameters parameters)
{
    const auto account = ProviderAccount::create(parameters);
    m_store->insert(account);
    EXPECT_TRUE(m_store->save());
    return account;
}

std::shared_ptr<ProviderAccount> WorkspaceFixture::addAccount(AIProvider provider, ConnectionMode mode, bool sample)
{
    ProviderAccount::Parameters parameters;
    parameters.provider = provider;
    parameters.label = displayName(provider) + QStringLiteral(" account");
    parameters.connectionMode = mode;
    parameters.sampleDataEnabled = sample;
    parameters.createdAt = m_clock->now();
    return addAccount(parameters);
}

std::vector<std::shared_ptr<ProviderAccount>> WorkspaceFixture::reopenedAccounts()
{
    QString error;
    auto store = AccountStore::open(m_store->path(), &error);
    EXPECT_TRUE(store) << error.toStdString();
    if (!store)
        return {};
    const auto accounts = store->accounts();
    m_reopenedStores.push_back(std::move(store));
    return accounts;
}

std::shared_ptr<ProviderAccount> WorkspaceFixture::reopened(const QUuid &id)
{
    for (const auto &account : reopenedAccounts()) {
        if (account->id() == id)
            return account;
    }
    return nullptr;
}

void WorkspaceFixture::failSaves(bool fail)
{
    if (fail)
        m_store->setSaveInterruption([](int) { return false; });
    else
        m_store->setSaveInterruption({});
}

bool WorkspaceFixture::waitForRefreshes(int timeoutMilliseconds)
{
    const QDeadlineTimer deadline(timeoutMilliseconds);
    while (!m_workspace->refreshingIDs().isEmpty()) {
        if (deadline.hasExpired())
            return false;
        QEventLoop loop;
        QObject::connect(m_workspace.get(), &Workspace::refreshFinished, &loop, &QEventLoop::quit);
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

} // namespace tallyvane::test
