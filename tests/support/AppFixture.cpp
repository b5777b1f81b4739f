/*
 * Sets up a test's account store and settings inside a temporary directory. Helpers add accounts,
 * read them back through a separately opened store, and make saves fail by three means: a
 * save-interruption hook, a read-only store connection, or a trigger on one account's row.
 */
#include "support/AppFixture.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace tallyvane::test {

AppFixture::AppFixture()
    : m_settings(std::make_unique<UserSettings>(m_directory.filePath(QStringLiteral("settings.ini"))))
{
    EXPECT_TRUE(m_directory.isValid());
    QString error;
    // A failed open records the error text as a test failure and leaves m_store null.
    m_store = AccountStore::open(m_directory.filePath(QStringLiteral("test.store")), &error);
    EXPECT_TRUE(m_store) << error.toStdString();
}

AppFixture::~AppFixture() = default;

std::shared_ptr<ProviderAccount> AppFixture::addAccount(const std::shared_ptr<ProviderAccount> &account)
{
    m_store->insert(account);
    // The save's result is checked as an expectation, and the account is handed back so the test
    // can keep it.
    EXPECT_TRUE(m_store->save());
    return account;
}

std::shared_ptr<ProviderAccount> AppFixture::addAccount(const ProviderAccount::Parameters &parameters)
{
    return addAccount(ProviderAccount::create(parameters));
}

std::vector<std::shared_ptr<ProviderAccount>> AppFixture::reopenedAccounts()
{
    QString error;
    // A second store on the same path, so the accounts come from the file and not from m_store's
    // memory.
    auto store = AccountStore::open(m_store->path(), &error);
    EXPECT_TRUE(store) << error.toStdString();
    if (!store)
        return {};
    const auto accounts = store->accounts();
    // The reopened store is kept until the fixture ends, alongside the accounts it returned.
    m_reopenedStores.push_back(std::move(store));
    return accounts;
}

std::shared_ptr<ProviderAccount> AppFixture::reopened(const QUuid &id)
{
    // Each call opens one more store. Null when no stored account has the id.
    for (const auto &account : reopenedAccounts()) {
        if (account->id() == id)
            return account;
    }
    return nullptr;
}

void AppFixture::makeStoreReadOnly(bool readOnly)
{
    int found = 0;
    for (const QString &name : QSqlDatabase::connectionNames()) {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isOpen() && db.databaseName() == m_store->path()) {
            QSqlQuery query(db);
            // query_only makes SQLite refuse writes on this one connection while other connections
            // are unaffected.
            EXPECT_TRUE(query.exec(QStringLiteral("PRAGMA query_only = %1").arg(readOnly ? 1 : 0)));
            ++found;
        }
    }
    // Exactly one open connection on the store's path must have been found and changed.
    EXPECT_EQ(found, 1) << "the store's connection";
}

bool AppFixture::refuseChangesOfAccount(const QString &label)
{
    const QString connection = QStringLiteral("rule");
    QString quoted = label;
    // Single quotes are doubled so the label fits inside an SQL string literal, e.g. it's becomes
    // 'it''s'.
    quoted.replace(u'\'', QStringLiteral("''"));
    bool added = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(m_store->path());
        if (db.open()) {
            QSqlQuery query(db);
            // The trigger is stored in the file, so it aborts every later UPDATE of that row,
            // including the store's own saves.
            added = query.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON ProviderAccount WHEN OLD.label = "
                                              "'%1' BEGIN SELECT RAISE(ABORT, 'no'); END")
                                   .arg(quoted));
            EXPECT_TRUE(added) << query.lastError().text().toStdString();
        } else {
            ADD_FAILURE() << db.lastError().text().toStdString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return added;
}

void AppFixture::failSaves(bool fail)
{
    // A hook that returns false for any value; an empty function removes the hook again.
    if (fail)
        m_store->setSaveInterruption([](int) { return false; });
    else
        m_store->setSaveInterruption({});
}

} // namespace tallyvane::test
