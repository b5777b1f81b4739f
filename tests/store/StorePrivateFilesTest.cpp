/*
 * Checks that a store, its -wal and -shm side files and each folder made for it get owner-only
 * modes under a umask that would let every user read them. It covers a plain path, paths reached
 * through links whose target is not made yet, and an empty file that already exists, which keeps
 * its mode. modeOf reads the bits through stat, and the fixture sets the umask in SetUp and
 * restores the old one in TearDown.
 */
#include "StoreTestData.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <utility>
#include <vector>

using namespace tallyvane;
using namespace tallyvane::test;

namespace {

// The permission bits of the file or folder at `path`, or -1 when it is missing.
int modeOf(const QString &path)
{
    struct stat info { };
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the file
    // type; a regular file with st_mode 0100644 gives 0644. stat follows links, so a link's path
    // yields its target's mode.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// The usual umask, which lets every user read what a program makes.
class StorePrivateFilesTest : public StoreTest {
protected:
    // umask answers the mask it replaces, kept so TearDown can restore it for later tests. Under
    // 022 a plain create would give 0644 files and 0755 folders, so 0600 and 0700 can only come
    // from the store setting them.
    void SetUp() override { m_previous = ::umask(022); }
    void TearDown() override { ::umask(m_previous); }

    mode_t m_previous = 0;
};

TEST_F(StorePrivateFilesTest, AStoreItsSideFilesAndTheFoldersMadeForItAreTheUsersAlone)
{
    // Neither data nor data/tallyvane exists yet, so opening the store has to make both.
    const QString store = m_directory.filePath(QStringLiteral("data/tallyvane/accounts.store"));
    // Read before opening, because this folder was already there and must come out unchanged.
    const int outer = modeOf(m_directory.path());
    {
        const auto opened = openStore(store);
        ASSERT_NE(opened, nullptr);
        opened->insert(makeAccount(QStringLiteral("private"), 1.0));
        ASSERT_TRUE(opened->save());
        // Checked inside the block, while the store is still open and its side files are sure to
        // be there.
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

// A store reached through a link is made where the link leads, as private as one at a plain path; the link stays a
// link and leads to the same store the next time.
TEST_F(StorePrivateFilesTest, AStoreMadeThroughALinkToAFileNotMadeYetIsTheUsersAlone)
{
    // Canonical, so the link paths built from it hold no other link.
    const QString root = QFileInfo(m_directory.path()).canonicalFilePath();
    const struct {
        const char *name;
        // Links (name, target) made in the private folder, the first one the store's path.
        std::vector<std::pair<QString, QString>> links;
        QString target;
    } cases[] = {
        { "a link beside its target", { { QStringLiteral("a.store"), QStringLiteral("a-real.store") } },
            QStringLiteral("a-real.store") },
        { "a link into a folder not made yet", { { QStringLiteral("b.store"), QStringLiteral("later/b-real.store") } },
            QStringLiteral("later/b-real.store") },
        { "a chain of links, the last one absolute",
            { { QStringLiteral("c.store"), QStringLiteral("hop") },
                { QStringLiteral("hop"), QStringLiteral("@/c-real.store") } },
            QStringLiteral("c-real.store") },
    };
    // All cases share one folder without clearing it, so each case uses its own names.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto &[link, target] : c.links) {
            QString text = target;
            text.replace(QStringLiteral("@"), root);
            // "@" becomes the root, making that target absolute; other targets stay relative to
            // the link's own folder.
            ASSERT_TRUE(QFile::link(text, root + QLatin1Char('/') + link));
        }
        const QString link = root + QLatin1Char('/') + c.links.front().first;
        const QString target = root + QLatin1Char('/') + c.target;
        {
            const auto opened = openStore(link);
            ASSERT_NE(opened, nullptr);
            opened->insert(makeAccount(QStringLiteral("private"), 1.0));
            ASSERT_TRUE(opened->save());
            for (const char *suffix : { "", "-wal", "-shm" }) {
                SCOPED_TRACE(suffix);
                EXPECT_EQ(modeOf(target + QLatin1String(suffix)), 0600);
            }
        }
        EXPECT_EQ(modeOf(target), 0600);
        // Making the store must not have replaced the link with a plain file.
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        const auto reopened = openStore(link);
        ASSERT_NE(reopened, nullptr);
        // Reopening through the same link must find the account saved the first time.
        EXPECT_EQ(labels(*reopened), std::vector<QString> { QStringLiteral("private") });
    }
}

TEST_F(StorePrivateFilesTest, AnExistingEmptyFileKeepsItsModeWhenSetUpAsAStore)
{
    const QString store = path("shared.store");
    {
        QFile file(store);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // 0640 is neither the umask's default nor the store's own mode, so it shows whether the store
    // changed the mode of a file it did not make.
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
