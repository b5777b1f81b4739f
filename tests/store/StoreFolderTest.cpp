// A store in a folder that cannot be written: SQLite cannot make its log and shared index beside the file there, not
// even to read it, so the store is refused by its folder and left as it is.
#include "StoreTestData.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tallyvane;
using namespace tallyvane::test;

namespace {

// The user a folder's mode is tried as when the tests run as root, who writes through any mode: an ordinary one.
constexpr uid_t kOrdinaryUser = 65534;

// Runs `work` in a child process as a user a folder's mode applies to (the ordinary user when the tests run as root,
// this one otherwise); answers the child's exit code.
int asOrdinaryUser(const std::function<int()> &work)
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (::geteuid() == 0
            && (::setgroups(0, nullptr) != 0 || ::setgid(kOrdinaryUser) != 0 || ::setuid(kOrdinaryUser) != 0))
            ::_exit(9);
        ::_exit(work());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class StoreFolderTest : public StoreTest {
protected:
    // Hands `path` to the ordinary user when the tests run as root, so the child runs on files of its own.
    static void handOver(const QString &path)
    {
        if (::geteuid() == 0) {
            ASSERT_EQ(::chown(QFile::encodeName(path).constData(), kOrdinaryUser, kOrdinaryUser), 0);
        }
    }

    // Why the user the child runs as cannot enter `folder` (the temporary folder in a folder closed to it); empty when
    // it can.
    static QString unreachable(const QString &folder)
    {
        const QByteArray name = QFile::encodeName(folder);
        if (asOrdinaryUser([&name] { return ::access(name.constData(), X_OK) == 0 ? 0 : 1; }) == 0)
            return {};
        return QStringLiteral("user %1 cannot reach %2 (a folder on its way is closed to it)")
            .arg(kOrdinaryUser)
            .arg(folder);
    }

    static void setMode(const QString &path, mode_t mode)
    {
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
    }

    static QStringList entries(const QString &folder)
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
};

TEST_F(StoreFolderTest, AStoreInAFolderThatCannotBeWrittenIsRefusedByItsFolderAndLeftAsItIs)
{
    const QString root = QFileInfo(m_directory.path()).canonicalFilePath();
    handOver(root);
    if (const QString why = unreachable(root); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    const struct {
        const char *name;
        bool seeded;
    } cases[] = {
        { "a store of ours", true },
        { "no store yet", false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = root + QLatin1Char('/') + QString::fromLatin1(c.seeded ? "seeded" : "empty");
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString store = folder + QStringLiteral("/accounts.store");
        if (c.seeded) {
            seed({ "Work", "Home" });
            ASSERT_TRUE(QFile::rename(storePath(), store));
        }
        for (const QString &path : entries(folder))
            handOver(folder + QLatin1Char('/') + path);
        handOver(folder);
        setMode(folder, 0555);
        const std::vector<QByteArray> before = filesOf(store);
        const QStringList listed = entries(folder);

        const QString expected = QStringLiteral("%1 cannot be opened: its folder %2 cannot be written (Permission "
                                                "denied), and the store keeps its log there while it is open.")
                                     .arg(store, folder);
        EXPECT_EQ(asOrdinaryUser([&store, &expected] {
            QString reason;
            if (AccountStore::open(store, &reason))
                return 3;
            if (reason == expected)
                return 0;
            std::fprintf(stderr, "refused with: %s\n", qPrintable(reason));
            return 4;
        }),
            0);
        EXPECT_EQ(filesOf(store), before);
        EXPECT_EQ(entries(folder), listed);

        // The same user opens it once the folder can be written: the folder was all that stood in the way.
        setMode(folder, 0755);
        EXPECT_EQ(asOrdinaryUser([&store, &c] {
            const std::unique_ptr<AccountStore> opened = AccountStore::open(store);
            return opened && opened->accounts().size() == (c.seeded ? 2u : 0u) ? 0 : 5;
        }),
            0);
    }
}

// A file that cannot be written in a folder that can: SQLite opens it to read, and the store says it cannot be written.
TEST_F(StoreFolderTest, AReadOnlyFileInAFolderThatCanBeWrittenOpensAndSaysItCannotBeWritten)
{
    seed({ "Work" });
    handOver(m_directory.path());
    if (const QString why = unreachable(m_directory.path()); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    handOver(storePath());
    setMode(storePath(), 0444);
    const QString store = storePath();
    EXPECT_EQ(asOrdinaryUser([&store] {
        const std::unique_ptr<AccountStore> opened = AccountStore::open(store);
        if (!opened || opened->accounts().size() != 1u)
            return 3;
        return opened->unwritableReason() == QLatin1String("attempt to write a readonly database") ? 0 : 4;
    }),
        0);
}

} // namespace
