// glib names struct members "signals", which Qt defines as a macro: its headers must come first.
#include <libsecret/secret.h>

#include "platform/KeychainError.h"
#include "platform/KeychainStore.h"
#include "platform/LibsecretBackend.h"
#include "platform/ScopedInstallation.h"
#include "platform/SecretCases.h"
#include "platform/UserSettings.h"
#include "store/AccountStore.h"

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <algorithm>

namespace tallyvane {
namespace {

// The backend's own schema name, needed only to plant an item the backend did not write.
constexpr const char *kBackendSchemaName = "app.tallyvane.Tallyvane.Secret";

QString newAccountName()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// Finds items by the two attributes alone, whichever schema wrote them, as another Secret Service client would.
class AttributeQuery {
public:
    AttributeQuery()
        : m_schema(secret_schema_new("app.tallyvane.Tests.AnySchema", SECRET_SCHEMA_DONT_MATCH_NAME, "service",
            SECRET_SCHEMA_ATTRIBUTE_STRING, "account", SECRET_SCHEMA_ATTRIBUTE_STRING, nullptr))
    {
    }
    ~AttributeQuery() { secret_schema_unref(m_schema); }
    AttributeQuery(const AttributeQuery &) = delete;
    AttributeQuery &operator=(const AttributeQuery &) = delete;

    int itemCount(const QString &account) const
    {
        const QByteArray name = account.toUtf8();
        GList *items = secret_password_search_sync(m_schema, SECRET_SEARCH_ALL, nullptr, nullptr, "service",
            KeychainStore::kService, "account", name.constData(), nullptr);
        const int count = static_cast<int>(g_list_length(items));
        g_list_free_full(items, g_object_unref);
        return count;
    }

    std::optional<QByteArray> secretBytes(const QString &account) const
    {
        const QByteArray name = account.toUtf8();
        SecretValue *value = secret_password_lookup_binary_sync(
            m_schema, nullptr, nullptr, "service", KeychainStore::kService, "account", name.constData(), nullptr);
        if (!value)
            return std::nullopt;
        gsize length = 0;
        const gchar *data = secret_value_get(value, &length);
        QByteArray bytes(data, static_cast<qsizetype>(length));
        secret_value_unref(value);
        return bytes;
    }

private:
    SecretSchema *m_schema;
};

class LibsecretBackendTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test script starts a private, unlocked keyring and says so; anywhere else this must not touch the
        // user's own keyring.
        if (!qEnvironmentVariableIsSet("TALLYVANE_KEYRING_AVAILABLE"))
            GTEST_SKIP() << "no private Secret Service for this run (run inside scripts/with-keyring)";
        m_installation.emplace(std::make_shared<LibsecretBackend>());
    }

    void TearDown() override
    {
        if (m_installation) {
            for (const QString &account : m_accounts)
                KeychainStore::remove(account);
        }
    }

    QString account()
    {
        m_accounts.append(newAccountName());
        return m_accounts.constLast();
    }

    AttributeQuery m_query;
    // Removed again after each test, so the run's keyring ends empty.
    QStringList m_accounts;

private:
    std::optional<ScopedInstallation<SecretBackend>> m_installation;
};

class LibsecretRoundTripTest : public LibsecretBackendTest, public ::testing::WithParamInterface<test::SecretCase> { };

TEST_P(LibsecretRoundTripTest, ReadsBackExactlyWhatWasSaved)
{
    const QString name = account();
    KeychainStore::save(GetParam().secret, name);

    EXPECT_EQ(KeychainStore::read(name), std::optional<QString>(GetParam().secret));
    // Filed under the application's service and the account name, holding the plain UTF-8 bytes.
    EXPECT_EQ(m_query.secretBytes(name), std::optional<QByteArray>(GetParam().secret.toUtf8()));
}

INSTANTIATE_TEST_SUITE_P(Secrets, LibsecretRoundTripTest, test::secretCases(), test::secretCaseName);

TEST_F(LibsecretBackendTest, SavingAgainReplacesTheOneItem)
{
    const QString name = account();
    KeychainStore::save(QStringLiteral("first-key"), name);
    KeychainStore::save(QStringLiteral("second-key"), name);

    EXPECT_EQ(KeychainStore::read(name), QStringLiteral("second-key"));
    EXPECT_EQ(m_query.itemCount(name), 1);
}

TEST_F(LibsecretBackendTest, DeletingRemovesOnlyThatAccountsItem)
{
    const QString removed = account();
    const QString kept = account();
    KeychainStore::save(QStringLiteral("removed-key"), removed);
    KeychainStore::save(QStringLiteral("kept-key"), kept);

    KeychainStore::remove(removed);

    EXPECT_EQ(KeychainStore::read(removed), std::nullopt);
    EXPECT_EQ(m_query.itemCount(removed), 0);
    EXPECT_EQ(KeychainStore::read(kept), QStringLiteral("kept-key"));
}

TEST_F(LibsecretBackendTest, MissingItemReadsAbsentAndDeletesSilently)
{
    const QString name = account();

    EXPECT_EQ(KeychainStore::read(name), std::nullopt);
    // No item is no failure of the service.
    EXPECT_EQ(KeychainStore::lookUp(name), std::nullopt);
    EXPECT_NO_THROW(KeychainStore::remove(name));
}

TEST_F(LibsecretBackendTest, ItemThatIsNotUtf8ReadsAsAbsent)
{
    const QString name = account();
    SecretSchema *schema = secret_schema_new(kBackendSchemaName, SECRET_SCHEMA_NONE, "service",
        SECRET_SCHEMA_ATTRIBUTE_STRING, "account", SECRET_SCHEMA_ATTRIBUTE_STRING, nullptr);
    SecretValue *value = secret_value_new("\xC3\x28\xFF", 3, "application/octet-stream");
    const QByteArray accountName = name.toUtf8();
    const gboolean stored = secret_password_store_binary_sync(schema, SECRET_COLLECTION_DEFAULT, "planted", value,
        nullptr, nullptr, "service", KeychainStore::kService, "account", accountName.constData(), nullptr);
    secret_value_unref(value);
    secret_schema_unref(schema);
    ASSERT_TRUE(stored);

    EXPECT_EQ(KeychainStore::read(name), std::nullopt);
    // It is there, though: a look-up never takes it for none.
    EXPECT_THROW(KeychainStore::lookUp(name), KeychainError);
}

// The secret must exist only inside the keyring: not in the account store, not in the settings, and not in clear
// in any file the keyring itself writes.
TEST_F(LibsecretBackendTest, SecretNeverLandsInTheStoreOrSettingsFiles)
{
    const QString secret = QStringLiteral("sk-admin-Zq7vN3pL9tXw2Kc8");
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());

    QString error;
    auto store = AccountStore::open(directory.filePath(QStringLiteral("accounts.store")), &error);
    ASSERT_TRUE(store) << error.toStdString();
    ProviderAccount::Parameters parameters;
    parameters.provider = AIProvider::openAI;
    parameters.label = QStringLiteral("OpenAI · Work API");
    parameters.accountKind = AccountKind::api;
    parameters.connectionMode = ConnectionMode::apiKey;
    parameters.sampleDataEnabled = false;
    const auto created = ProviderAccount::create(parameters);
    store->insert(created);
    KeychainStore::save(secret, created->secretReference());
    m_accounts.append(created->secretReference());
    ASSERT_TRUE(store->save(&error)) << error.toStdString();

    UserSettings settings(directory.filePath(QStringLiteral("settings.ini")));
    settings.setOnboardingCompleted(true);
    settings.setValue(QStringLiteral("onboardingDraftLabel"), QStringLiteral("OpenAI · Work API"));
    settings.sync();

    ASSERT_EQ(KeychainStore::read(created->secretReference()), secret);
    store.reset();

    QStringList searched;
    QStringList roots { directory.path() };
    const QString keyringData = qEnvironmentVariable("XDG_DATA_HOME");
    if (!keyringData.isEmpty())
        roots.append(keyringData);
    for (const QString &root : roots) {
        QDirIterator files(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
            const QByteArray bytes = file.readAll();
            EXPECT_FALSE(bytes.contains(secret.toUtf8())) << "secret found in " << path.toStdString();
            EXPECT_FALSE(bytes.contains(QByteArray(
                reinterpret_cast<const char *>(secret.utf16()), secret.size() * qsizetype(sizeof(char16_t)))))
                << "secret found as UTF-16 in " << path.toStdString();
            searched.append(path);
        }
    }
    // The store and settings files, and the keyring's own file, must have been among those searched.
    EXPECT_TRUE(searched.contains(directory.filePath(QStringLiteral("accounts.store"))));
    EXPECT_TRUE(searched.contains(directory.filePath(QStringLiteral("settings.ini"))));
    if (!keyringData.isEmpty()) {
        EXPECT_TRUE(std::any_of(searched.cbegin(), searched.cend(),
            [&](const QString &path) { return path.startsWith(keyringData + QStringLiteral("/keyrings/")); }));
    }
}

} // namespace
} // namespace tallyvane
