// The store's one real path, and the first look at a store reached through a link whose target is not made yet.
#include "store/StorePath.h"
#include "store/AccountStore.h"
#include "store/StoreFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace tallyvane {
namespace {

class StorePathTest : public ::testing::Test {
protected:
    // Joins a path onto the canonical root with one slash, so at("data/x.store") is the root plus
    // "/data/x.store"; expected paths are built the same way and compare as plain strings.
    QString at(const QString &relative) const { return m_root + QLatin1Char('/') + relative; }

    // Declared before m_root so it is constructed first; m_root's initializer reads its path.
    QTemporaryDir m_directory;
    // Itself free of links, so the expected paths can be written from it.
    const QString m_root = QFileInfo(m_directory.path()).canonicalFilePath();
};

TEST_F(StorePathTest, FollowsEveryLinkAlongThePathOneByOne)
{
    const struct {
        const char *name;
        // Folders to make, then links (name, target) to make, then the path to resolve and what it resolves to.
        std::vector<QString> folders;
        std::vector<std::pair<QString, QString>> links;
        QString path;
        QString expected;
    } cases[] = {
        { "a file not made yet", { QStringLiteral("data") }, {}, QStringLiteral("data/x.store"),
            QStringLiteral("data/x.store") },
        { "a link to a file not made yet", {}, { { QStringLiteral("x.store"), QStringLiteral("real.store") } },
            QStringLiteral("x.store"), QStringLiteral("real.store") },
        { "a chain of links, the last one absolute", { QStringLiteral("b") },
            { { QStringLiteral("x.store"), QStringLiteral("hop") },
                { QStringLiteral("hop"), QStringLiteral("@/b/y") } },
            QStringLiteral("x.store"), QStringLiteral("b/y") },
        { "a link into a folder not made yet", {},
            { { QStringLiteral("x.store"), QStringLiteral("later/deeper/real.store") } }, QStringLiteral("x.store"),
            QStringLiteral("later/deeper/real.store") },
        { "a linked folder on the way", { QStringLiteral("real/inner") },
            { { QStringLiteral("dir"), QStringLiteral("real/inner") } }, QStringLiteral("dir/x.store"),
            QStringLiteral("real/inner/x.store") },
        // ".." after a linked folder goes up from where the link leads, as the kernel does, not from the link.
        { "up from a linked folder", { QStringLiteral("real/inner") },
            { { QStringLiteral("dir"), QStringLiteral("real/inner") } }, QStringLiteral("dir/../x.store"),
            QStringLiteral("real/x.store") },
        { "a relative link inside a linked folder", { QStringLiteral("real/inner") },
            { { QStringLiteral("dir"), QStringLiteral("real/inner") },
                { QStringLiteral("real/inner/x.store"), QStringLiteral("../y.store") } },
            QStringLiteral("dir/x.store"), QStringLiteral("real/y.store") },
        { "dots and doubled slashes", { QStringLiteral("data") }, {}, QStringLiteral("data/.//./x.store"),
            QStringLiteral("data/x.store") },
    };
    // All cases share one folder, so it is emptied before each.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString &entry : QDir(m_root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)) {
            // Removing as a file first takes away a link, even one to a folder, without going into
            // its target; removeRecursively then clears real folders and does nothing where the
            // entry is already gone.
            QFile::remove(at(entry));
            QDir(at(entry)).removeRecursively();
        }
        // Folders come before links, since a link such as real/inner/x.store needs its folder.
        for (const QString &folder : c.folders)
            ASSERT_TRUE(QDir().mkpath(at(folder)));
        for (const auto &[link, target] : c.links) {
            QString text = target;
            // "@" becomes the root, making that target absolute, as "@/b/y" becomes the root plus
            // "/b/y"; other targets stay relative to the link's folder.
            text.replace(QStringLiteral("@"), m_root);
            ASSERT_TRUE(QFile::link(text, at(link)));
        }
        // Compared as std::string so a failure prints both paths.
        EXPECT_EQ(StorePath::resolve(at(c.path)).toStdString(), at(c.expected).toStdString());
    }
}

TEST_F(StorePathTest, ARelativePathStartsFromTheCurrentFolder)
{
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(m_root));
    const QString resolved = StorePath::resolve(QStringLiteral("x.store"));
    // Restored before the check, so a failing expectation leaves no other test in the changed
    // folder.
    QDir::setCurrent(previous);
    EXPECT_EQ(resolved.toStdString(), at(QStringLiteral("x.store")).toStdString());
}

TEST_F(StorePathTest, ALoopOfLinksEndsAfterAsManyLinksAsTheKernelFollows)
{
    ASSERT_TRUE(QFile::link(QStringLiteral("b"), at(QStringLiteral("a"))));
    ASSERT_TRUE(QFile::link(QStringLiteral("a"), at(QStringLiteral("b"))));
    const QString resolved = StorePath::resolve(at(QStringLiteral("a")));
    // Either name is accepted, since where the resolving stops depends on how many links it
    // follows.
    EXPECT_TRUE(resolved == at(QStringLiteral("a")) || resolved == at(QStringLiteral("b"))) << resolved.toStdString();
}

// The first look and the store itself go where the link leads, and they make the folder it leads into.
TEST_F(StorePathTest, AStoreReachedThroughALinkToAFileNotMadeYetIsMadeWhereTheLinkLeads)
{
    const QString link = at(QStringLiteral("tracker.store"));
    const QString target = at(QStringLiteral("later/real.store"));
    // The link exists before its target or the folder later does.
    ASSERT_TRUE(QFile::link(target, link));
    QString refusal;
    // The first look must call the store fresh and also make the folder the link leads into.
    EXPECT_EQ(StoreFile::look(StorePath(link), &refusal), StoreFile::Look::fresh) << refusal.toStdString();
    EXPECT_TRUE(QFileInfo(at(QStringLiteral("later"))).isDir());

    QString error;
    {
        // Held in a block so the store is closed before the files are inspected.
        const std::unique_ptr<AccountStore> store = AccountStore::open(link, &error);
        ASSERT_NE(store, nullptr) << error.toStdString();
    }
    EXPECT_TRUE(QFileInfo(target).isFile());
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    // The link still leads to the store made where it pointed.
    EXPECT_EQ(StorePath::resolve(link).toStdString(), target.toStdString());
    {
        // A second open through the link must find the store made the first time.
        const std::unique_ptr<AccountStore> store = AccountStore::open(link, &error);
        EXPECT_NE(store, nullptr) << error.toStdString();
    }
}

} // namespace
} // namespace tallyvane
