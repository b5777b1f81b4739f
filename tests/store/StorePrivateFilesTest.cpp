#include "StoreTestData.h"

#include <QDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace tallyvane;
using namespace tallyvane::test;

namespace {

// The permission bits of the file or folder at `path`, or -1 when it is missing.
int modeOf(const QString &path)
{
    struct stat info { };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// The usual umask, which lets every user read what a program makes.
class StorePrivateFilesTest : public StoreTest {
protected:
    void SetUp() override { m_previous = ::umask(022); }
    void TearDown() override { ::umask(m_previous); }

    mode_t m_previous = 0;
};

TEST_F(StorePrivateFilesTest, AStoreItsSideFilesAndTheFoldersMadeForItAreTheUsersAlone)
{
    const QString store = m_directory.filePath(QStringLiteral("data/tallyvane/accounts.store"));
    const int outer = modeOf(m_directory.path());
    {
        const auto opened = openStore(store);
        ASSERT_NE(opened, nullptr);
        opened->insert(makeAccount(QStringLiteral("private"), 1.0));
        ASSERT_TRUE(opened->save());
        for (const char *suffix : { "", "-wal", "-shm" }) {
            SCOPED_TRACE(suffix);
            EXPECT_EQ(modeOf(store + QLatin1String(suffix)), 0600);
        }
    }
    EXPECT_EQ(modeOf(store), 0600);
    EXPECT_EQ(modeOf(m_directory.filePath(QStringLiteral("data"))), 0700);
    EXPECT_EQ(modeOf(m_directory.filePath(QStringLiteral("data/tallyvane"))), 0700);
    EXPECT_EQ(modeOf(m_directory.path()), outer) << "a folder that was there keeps its mode";
}

TEST_F(StorePrivateFilesTest, AnExistingEmptyFileKeepsItsModeWhenSetUpAsAStore)
{
    const QString store = path("shared.store");
    {
        QFile file(store);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_EQ(::chmod(QFile::encodeName(store).constData(), 0640), 0);
    {
        const auto opened = openStore(store);
        ASSERT_NE(opened, nullptr);
        opened->insert(makeAccount(QStringLiteral("kept mode"), 1.0));
        ASSERT_TRUE(opened->save());
    }
    EXPECT_EQ(modeOf(store), 0640);
    const auto reopened = openStore(store);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(labels(*reopened), std::vector<QString> { QStringLiteral("kept mode") });
}

} // namespace
