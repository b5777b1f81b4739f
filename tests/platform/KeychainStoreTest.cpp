/*
 * Exercises KeychainStore's static save, read, lookUp, remove and installBackend against an
 * InMemorySecretBackend that the fixture installs through a ScopedInstallation member, so the
 * tests can inspect and rig the backend directly. The tests cover round trips of the shared secret
 * cases, overwriting, per-account independence and missing items. They also cover how read answers
 * nullopt where lookUp throws, for undecodable bytes, failing reads or no backend. Finally, a
 * failed save keeps the old item, KeychainError text stays fixed, and installBackend hands back
 * the backend it replaced.
 */
#include "platform/KeychainStore.h"
#include "platform/InMemorySecretBackend.h"
#include "platform/KeychainError.h"
#include "platform/ScopedInstallation.h"
#include "platform/SecretCases.h"

#include <gtest/gtest.h>

#include <limits>

namespace tallyvane {
namespace {

// Two distinct account names, so tests using both can show that items are filed per account.
const QString kAccount = QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E");
const QString kOtherAccount = QStringLiteral("7C9E6679-7425-40DE-944B-E07FC1F90AE7");

class KeychainStoreTest : public ::testing::Test {
protected:
    // Shared with the store so the test can query and rig the same backend the store writes to.
    std::shared_ptr<InMemorySecretBackend> m_backend = std::make_shared<InMemorySecretBackend>();
    // Declared after m_backend because members initialize in declaration order; swapping them
    // would install a backend that is not yet made.
    ScopedInstallation<SecretBackend> m_installation { m_backend };
};

// Runs every entry of test::secretCases(), such as the empty, embedded-NUL and byte-order-mark
// cases, through the in-memory backend.
class KeychainStoreRoundTripTest : public KeychainStoreTest, public ::testing::WithParamInterface<test::SecretCase> { };

TEST_P(KeychainStoreRoundTripTest, ReadsBackExactlyWhatWasSaved)
{
    KeychainStore::save(GetParam().secret, kAccount);

    const std::optional<QString> read = KeychainStore::read(kAccount);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, GetParam().secret);
    // The length is checked on its own so a dropped NUL or byte order mark also shows up as a size
    // mismatch in the failure output.
    EXPECT_EQ(read->size(), GetParam().secret.size());
}

// test::secretCaseName names each instance after its case instead of its index.
INSTANTIATE_TEST_SUITE_P(Secrets, KeychainStoreRoundTripTest, test::secretCases(), test::secretCaseName);

TEST_F(KeychainStoreTest, EmptySecretReadsAsEmptyNotAbsent)
{
    // A null QString is saved; it must come back as an empty value, not as std::nullopt.
    KeychainStore::save(QString(), kAccount);

    EXPECT_EQ(KeychainStore::read(kAccount), std::optional<QString>(QString()));
    // An item exists for the account, so an empty secret is stored data rather than a deletion.
    EXPECT_TRUE(m_backend->contains(kAccount));
}

TEST_F(KeychainStoreTest, SavingTwiceKeepsOneItemWithTheSecondSecret)
{
    KeychainStore::save(QStringLiteral("first"), kAccount);
    KeychainStore::save(QStringLiteral("second"), kAccount);

    EXPECT_EQ(KeychainStore::read(kAccount), QStringLiteral("second"));
    // The second save replaces the item instead of adding one beside it.
    EXPECT_EQ(m_backend->itemCount(), 1);
}

TEST_F(KeychainStoreTest, MissingItemReadsAbsentAndDeletesSilently)
{
    EXPECT_EQ(KeychainStore::read(kAccount), std::nullopt);
    EXPECT_NO_THROW(KeychainStore::remove(kAccount));
    // Neither the read nor the remove of a missing item creates anything.
    EXPECT_EQ(m_backend->itemCount(), 0);
}

TEST_F(KeychainStoreTest, AccountsHoldIndependentItems)
{
    KeychainStore::save(QStringLiteral("one"), kAccount);
    KeychainStore::save(QStringLiteral("two"), kOtherAccount);

    // Removing one account must leave the other account's item in place.
    KeychainStore::remove(kAccount);

    EXPECT_EQ(KeychainStore::read(kAccount), std::nullopt);
    EXPECT_EQ(KeychainStore::read(kOtherAccount), QStringLiteral("two"));
}

TEST_F(KeychainStoreTest, BytesThatAreNotUtf8ReadAsAbsent)
{
    // The bytes bypass save; read must answer nullopt rather than throw or return mangled text.
    m_backend->setRawItem(kAccount, QByteArray("\xC3\x28\xFF", 3));

    EXPECT_EQ(KeychainStore::read(kAccount), std::nullopt);
}

// A look-up tells an item that is not there from one that could not be read; a plain read takes both for none.
TEST_F(KeychainStoreTest, ALookUpTellsNoItemFromAnItemThatCannotBeRead)
{
    EXPECT_EQ(KeychainStore::lookUp(kAccount), std::nullopt);
    KeychainStore::save(QStringLiteral("stored"), kAccount);
    EXPECT_EQ(KeychainStore::lookUp(kAccount), QStringLiteral("stored"));

    m_backend->failReads(-25300);
    EXPECT_THROW(KeychainStore::lookUp(kAccount), KeychainError);
    EXPECT_THROW(KeychainStore::lookUp(kOtherAccount), KeychainError);
    EXPECT_EQ(KeychainStore::read(kAccount), std::nullopt);
    m_backend->failReads(std::nullopt);

    m_backend->setRawItem(kOtherAccount, QByteArray("\xC3\x28\xFF", 3));
    EXPECT_THROW(KeychainStore::lookUp(kOtherAccount), KeychainError);

    const auto installed = KeychainStore::installBackend(nullptr);
    EXPECT_THROW(KeychainStore::lookUp(kAccount), KeychainError);
    KeychainStore::installBackend(installed);
}

TEST_F(KeychainStoreTest, FailedSaveThrowsTheStatusAndWritesNothing)
{
    KeychainStore::save(QStringLiteral("kept"), kAccount);
    m_backend->failSaves(-25308);

    try {
        KeychainStore::save(QStringLiteral("replacement"), kAccount);
        // Reached only if save returns normally instead of throwing.
        FAIL() << "save did not throw";
    } catch (const KeychainError &error) {
        EXPECT_EQ(error.status(), -25308);
        // errorDescription and what() both give the same fixed sentence, which never includes the
        // status.
        EXPECT_EQ(error.errorDescription(), QStringLiteral("The system keychain operation failed."));
        EXPECT_STREQ(error.what(), "The system keychain operation failed.");
    }
    // The failed save left the earlier secret untouched.
    EXPECT_EQ(KeychainStore::read(kAccount), QStringLiteral("kept"));

    m_backend->failSaves(std::nullopt);
    KeychainStore::save(QStringLiteral("replacement"), kAccount);
    EXPECT_EQ(KeychainStore::read(kAccount), QStringLiteral("replacement"));
}

TEST_F(KeychainStoreTest, ErrorTextNeverVariesWithTheStatus)
{
    // Zero, negative, positive and the int32 minimum: the status is kept as given, while the
    // description does not change.
    for (const std::int32_t status : { 0, -1, -25300, 2, std::numeric_limits<std::int32_t>::min() }) {
        const KeychainError error(status);
        EXPECT_EQ(error.status(), status);
        EXPECT_EQ(error.errorDescription(), QStringLiteral("The system keychain operation failed."));
    }
}

TEST(KeychainStoreWithoutBackendTest, RefusesToSaveAndReadsNothing)
{
    // A plain TEST with no fixture, so the only backend in place is the null one installed here.
    const ScopedInstallation<SecretBackend> none(nullptr);

    EXPECT_THROW(KeychainStore::save(QStringLiteral("secret"), kAccount), KeychainError);
    EXPECT_EQ(KeychainStore::read(kAccount), std::nullopt);
    EXPECT_NO_THROW(KeychainStore::remove(kAccount));
}

TEST(KeychainStoreInstallTest, InstallAnswersTheReplacedBackend)
{
    const auto first = std::make_shared<InMemorySecretBackend>();
    const auto second = std::make_shared<InMemorySecretBackend>();
    const auto original = KeychainStore::installBackend(first);

    EXPECT_EQ(KeychainStore::installBackend(second), first);
    EXPECT_EQ(KeychainStore::backend(), second);
    // Saves go only to the backend installed most recently.
    KeychainStore::save(QStringLiteral("secret"), kAccount);
    EXPECT_TRUE(second->contains(kAccount));
    EXPECT_FALSE(first->contains(kAccount));

    KeychainStore::installBackend(original);
}

} // namespace
} // namespace tallyvane
