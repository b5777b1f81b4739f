/*
 * Tests how StoreCopy names and makes a copy of a store beside it. Before each test, SetUp writes
 * a store file and its "-wal" log. The copy must take a name that no existing file or side file
 * already uses. It copies only the side files the store has. A copy that fails reports the
 * system's reason and leaves no files behind.
 */
#include "StoreTestData.h"

#include "store/StoreCopy.h"
#include "store/StorePath.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace tallyvane;
using namespace tallyvane::test;

namespace {

void writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    // ASSERT failures here only return from this helper, so the calling test carries on after
    // recording the failure.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(contents), contents.size());
}

class StoreCopyTest : public StoreTest {
protected:
    void SetUp() override
    {
        writeFile(storePath(), QByteArray("the store's pages"));
        writeFile(storePath() + QStringLiteral("-wal"), QByteArray("its log"));
    }

    StorePath store() const { return StorePath(storePath()); }
};

TEST_F(StoreCopyTest, TheCopyIsNamedBesideTheStoreForWhatItIsAndWhen)
{
    const QDateTime when(QDate(2026, 12, 16), QTime(9, 30, 15));
    // The time becomes a suffix with the date, then hours, minutes and seconds run together
    // without separators.
    EXPECT_EQ(StoreCopy::nameFor(store(), when).toStdString(),
        QString(store().real() + QStringLiteral(".damaged-2026-12-16-093015")).toStdString());
}

// Whatever is there already under a name the copy would take (its file, its log's, or SQLite's index beside it) is
// left alone: the copy takes the next free name.
TEST_F(StoreCopyTest, NothingIsWrittenOverTheCopyTakesTheNextFreeName)
{
    const QString name = StoreCopy::nameFor(store(), QDateTime(QDate(2026, 12, 16), QTime(9, 30, 15)));
    writeFile(name, "an earlier copy");
    writeFile(name + QStringLiteral("-2-wal"), "an earlier copy's log");
    writeFile(name + QStringLiteral("-3-shm"), "an earlier copy's index");
    // The name is taken, "-2" is blocked by its "-wal" and "-3" by its "-shm", so the first free
    // suffix traced this way is "-4".
    const StoreCopy::Made made = StoreCopy::make(store(), name);
    ASSERT_TRUE(made.failure.isEmpty()) << made.failure.toStdString();
    EXPECT_EQ(made.path.toStdString(), QString(name + QStringLiteral("-4")).toStdString());
    EXPECT_EQ(fileBytes(made.path), "the store's pages");
    EXPECT_EQ(fileBytes(made.path + QStringLiteral("-wal")), "its log");
    EXPECT_FALSE(QFile::exists(made.path + QStringLiteral("-journal"))) << "the store has no journal";
    EXPECT_EQ(fileBytes(name), "an earlier copy");
    EXPECT_EQ(fileBytes(name + QStringLiteral("-2-wal")), "an earlier copy's log");
    EXPECT_EQ(fileBytes(name + QStringLiteral("-3-shm")), "an earlier copy's index");
    EXPECT_FALSE(QFile::exists(name + QStringLiteral("-2")));
    // The 0x0077 mask keeps the group and other permission bits, so any nonzero result means
    // someone besides the owner has access.
    EXPECT_EQ(QFileInfo(made.path).permissions() & 0x0077, 0) << "readable by others";
}

TEST_F(StoreCopyTest, ACopyThatCannotBeMadeSaysWhyAndLeavesNothing)
{
    const QString folder = path("no-such-folder");
    const StoreCopy::Made made = StoreCopy::make(store(), folder + QStringLiteral("/copy"));
    EXPECT_TRUE(made.path.isEmpty());
    EXPECT_EQ(made.failure.toStdString(), "No such file or directory");
    // Only the two files from SetUp remain, so a failed copy leaves nothing partial in the
    // directory.
    EXPECT_EQ(QDir(m_directory.path()).entryList(QDir::Files | QDir::Hidden),
        QStringList({ QStringLiteral("accounts.store"), QStringLiteral("accounts.store-wal") }));
}

} // namespace
