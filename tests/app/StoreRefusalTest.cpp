/*
 * Tests how a refused store is shown to a person: whether a window appears for a given Qt
 * platform, what the refusal window says, which buttons it has, and, for a store found damaged,
 * the extra button that copies the store's files and then opens the store past its damage. Plain
 * refusals are built directly with StoreRefusal::window. Damaged ones come through the
 * DamagedStoreRefusalTest fixture, which makes a damaged store in a temporary folder, lets
 * StoreSetup::create refuse it, records every file's bytes, and builds the window with a callback
 * that counts attempts and calls StoreSetup::openPastDamage. Tests compare the folder's bytes
 * afterwards against that record to show that closing copies nothing and that a failed copy leaves
 * no part of a file behind.
 */
#include "app/StoreRefusal.h"
#include "app/StoreSetup.h"
#include "store/AccountStore.h"
#include "store/StoreCopy.h"
#include "store/StorePath.h"
#include "support/DamagedStore.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <grp.h>
#include <map>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tallyvane {
namespace {

// Each case pairs a Qt platform name with whether showsWindow should answer yes; the name is
// streamed on failure so a mismatch says which platform broke.
TEST(StoreRefusalTest, IsShownInAWindowOnlyWhereSomeoneCanSeeIt)
{
    const struct {
        const char *platform;
        bool shown;
    } cases[] = { { "xcb", true }, { "wayland", true }, { "wayland-egl", true }, { "offscreen", false },
        { "minimal", false } };
    for (const auto &c : cases)
        EXPECT_EQ(StoreRefusal::showsWindow(QString::fromLatin1(c.platform)), c.shown) << c.platform;
}

TEST(StoreRefusalTest, TheWindowSaysTheSentenceAndThatTheFilesAreKept)
{
    const QString sentence = QStringLiteral("The store /home/sam/tracker.store cannot be opened: its lock file "
                                            "/home/sam/tracker.store.lock is a symbolic link, so Tallyvane cannot "
                                            "tell whether another copy is using the store.");
    const std::unique_ptr<QMessageBox> box = StoreRefusal::window(sentence);
    EXPECT_EQ(box->windowTitle().toStdString(), "Tallyvane");
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    EXPECT_EQ(box->text(), sentence);
    EXPECT_EQ(box->informativeText().toStdString(), "The store\u2019s files are left as they are.");
    EXPECT_EQ(box->accessibleName().toStdString(), "Tallyvane cannot open its store");
    // Exactly one button, and it must be the standard Close, so a plain refusal offers no other
    // choice.
    ASSERT_EQ(box->buttons().size(), 1);
    EXPECT_EQ(box->standardButton(box->buttons().front()), QMessageBox::Close);
}

// A way a person closes a window.
struct CloseCase {
    const char *name;
    std::function<void(QMessageBox &)> close;
};

// Each way closes a new window from `make` once, and only closes it.
void expectEachCloses(const std::function<std::unique_ptr<QMessageBox>()> &make, std::initializer_list<CloseCase> cases)
{
    for (const CloseCase &c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<QMessageBox> box = make();
        // The spy is attached before opening so that a count of exactly one proves the action
        // closed the window once, not zero or two times.
        QSignalSpy finished(box.get(), &QDialog::finished);
        box->open();
        // Key clicks are sent only after the window is exposed, so Return and Escape reach a shown
        // window.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
        c.close(*box);
        EXPECT_EQ(finished.count(), 1);
        EXPECT_FALSE(box->isVisible());
    }
}

// Every way a person closes a window closes this one.
TEST(StoreRefusalTest, TheButtonReturnEscapeAndTheWindowsCloseButtonEachCloseIt)
{
    expectEachCloses([] { return StoreRefusal::window(QStringLiteral("The store cannot be opened.")); },
        {
            { "the button", [](QMessageBox &box) { box.buttons().front()->click(); } },
            { "Return", [](QMessageBox &box) { QTest::keyClick(&box, Qt::Key_Return); } },
            { "Escape", [](QMessageBox &box) { QTest::keyClick(&box, Qt::Key_Escape); } },
            { "the window's close button", [](QMessageBox &box) { box.close(); } },
        });
}

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file reads as empty bytes, so a file that vanished still differs
    // from recorded non-empty contents.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file in `folder` by name, with its bytes.
std::map<QString, QByteArray> filesIn(const QString &folder)
{
    std::map<QString, QByteArray> files;
    // Hidden is included so files whose names start with a dot are compared too; folders are left
    // out, so only files' names and bytes count.
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        files[name] = bytesOf(QDir(folder).filePath(name));
    return files;
}

QPushButton *openButton(QMessageBox &box)
{
    // The extra button is found by its object name, because the button list alone does not tell it
    // from Close; this is null when the window has no such button.
    return box.findChild<QPushButton *>(QStringLiteral("openPastDamage"));
}

// A store the first look refuses for damage, and its refusal window.
class DamagedStoreRefusalTest : public ::testing::Test {
protected:
    // The store must be refused with the damaged flag set; its sentence becomes the window's text,
    // and the folder is recorded only after create has run, so anything create leaves there is
    // part of the baseline.
    void SetUp() override
    {
        ASSERT_TRUE(test::DamagedStore::make(m_path.real()));
        bool damaged = false;
        EXPECT_EQ(StoreSetup::create(m_path, &m_sentence, &damaged), nullptr);
        ASSERT_TRUE(damaged) << m_sentence.toStdString();
        m_before = filesIn(m_directory.path());
    }

    // Each call builds a new window over the same store; the callback counts every attempt, so
    // tests can tell whether the button reached openPastDamage, and a store that opens is expected
    // in m_opened.
    std::unique_ptr<QMessageBox> window()
    {
        return StoreRefusal::damagedWindow(
            m_sentence, m_copy,
            [this](const QString &copy) {
                ++m_attempts;
                return StoreSetup::openPastDamage(m_path, copy);
            },
            m_opened);
    }

    QTemporaryDir m_directory;
    // Members initialise in declaration order: m_path needs m_directory and m_copy needs m_path,
    // so this order must stay.
    StorePath m_path { m_directory.filePath(QStringLiteral("tracker.store")) };
    // A fixed time gives the copy the same name in every run, so expected texts can contain it.
    QString m_copy = StoreCopy::nameFor(m_path, QDateTime(QDate(2026, 12, 16), QTime(9, 30, 15)));
    QString m_sentence;
    std::map<QString, QByteArray> m_before;
    std::unique_ptr<AccountStore> m_opened;
    int m_attempts = 0;
};

// Only damage found before SQLite opens the store is offered a way through: what a file or its folder is, is not.
TEST(StoreRefusalTest, OnlyAStoreFoundDamagedIsOfferedTheWayThrough)
{
    const QTemporaryDir directory;
    const QString damagedStore = directory.filePath(QStringLiteral("damaged.store"));
    ASSERT_TRUE(test::DamagedStore::make(damagedStore));
    const QString textFile = directory.filePath(QStringLiteral("notes.txt"));
    {
        QFile file(textFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("These are my notes, not a database.\n");
    }
    const QString folder = directory.filePath(QStringLiteral("a-folder"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const struct {
        const char *name;
        QString path;
        bool damaged;
    } cases[] = {
        { "a store with an earlier damaged save", damagedStore, true },
        { "a text file", textFile, false },
        { "a folder", folder, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QString failure;
        // The flag starts at the opposite of the expected value, so the check proves create wrote
        // it rather than leaving it alone.
        bool damaged = !c.damaged;
        EXPECT_EQ(StoreSetup::create(StorePath(c.path), &failure, &damaged), nullptr);
        EXPECT_EQ(damaged, c.damaged) << failure.toStdString();
    }
}

// A damaged store in a folder that cannot be written is refused by its folder: opened past its damage, it could not be
// written all the same. (Tried as an ordinary user when the tests run as root, who writes through any mode.)
TEST(StoreRefusalTest, ADamagedStoreInAFolderThatCannotBeWrittenIsNotOfferedTheWayThrough)
{
    // Only used when the test runs as root, to drop to a user without root's rights.
    constexpr uid_t kOrdinaryUser = 65534;
    const QTemporaryDir directory;
    const QString folder = directory.filePath(QStringLiteral("closed"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString store = folder + QStringLiteral("/tracker.store");
    ASSERT_TRUE(test::DamagedStore::make(store));
    // As root, the folders and both store files are handed to that user, so after the child drops
    // to it only the folder's mode stands in the way.
    if (::geteuid() == 0) {
        for (const QString &path : QStringList { directory.path(), folder, store, store + QStringLiteral("-wal") })
            ASSERT_EQ(::chown(QFile::encodeName(path).constData(), kOrdinaryUser, kOrdinaryUser), 0);
    }
    // 0555 leaves the folder readable and searchable but not writable for anyone bound by modes.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    // Forking keeps the identity change out of the test process. The child reports by exit code: 9
    // could not drop root, 8 cannot search the folder, 3 opened, 4 reported damage, 5 refused for
    // another reason, 0 refused because the folder cannot be written.
    const pid_t child = ::fork();
    if (child == 0) {
        // setgroups and setgid run while still root, since after setuid they would no longer be
        // permitted.
        if (::geteuid() == 0
            && (::setgroups(0, nullptr) != 0 || ::setgid(kOrdinaryUser) != 0 || ::setuid(kOrdinaryUser) != 0))
            ::_exit(9);
        if (::access(QFile::encodeName(folder).constData(), X_OK) != 0)
            ::_exit(8);
        QString failure;
        bool damaged = true;
        const bool opened = StoreSetup::create(StorePath(store), &failure, &damaged) != nullptr;
        ::_exit(opened ? 3 : damaged ? 4 : failure.contains(QStringLiteral("cannot be written")) ? 0 : 5);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    ASSERT_TRUE(WIFEXITED(status));
    // Exit code 8 means the chosen user cannot even reach the folder, so the case cannot be tried.
    if (WEXITSTATUS(status) == 8)
        GTEST_SKIP() << "user " << kOrdinaryUser << " cannot reach " << folder.toStdString();
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(DamagedStoreRefusalTest, TheWindowOffersToOpenTheLastIntactSaveBesidesClose)
{
    const std::unique_ptr<QMessageBox> box = window();
    EXPECT_EQ(box->windowTitle().toStdString(), "Tallyvane");
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    EXPECT_EQ(box->text(), m_sentence);
    EXPECT_EQ(box->informativeText().toStdString(),
        "The store\u2019s files are left as they are. Open Last Intact Save first copies them as they are to \u201C"
            + m_copy.toStdString() + "\u201D, then opens the store without the saves made after the damage.");
    EXPECT_EQ(box->accessibleName().toStdString(), "Tallyvane cannot open its store");
    ASSERT_EQ(box->buttons().size(), 2);
    QPushButton *open = openButton(*box);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->text().toStdString(), "Open Last Intact Save");
    EXPECT_EQ(open->accessibleName().toStdString(), "Open Last Intact Save");
    // Close is both the default and the escape button, so Return and Escape never take the way
    // through.
    EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Close));
    EXPECT_EQ(box->escapeButton(), box->button(QMessageBox::Close));

    // Reached by Tab from Close, where the window opens.
    box->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(box.get()));
    EXPECT_EQ(QApplication::focusWidget(), box->button(QMessageBox::Close));
    // At most three Tabs, so a focus chain that never reaches the button fails the expectation
    // instead of looping.
    for (int press = 0; press < 3 && QApplication::focusWidget() != open; ++press)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), open);
    box->hide();
}

// Return, Escape, the close button and a signal (which rejects it) all close it as before, opening and copying nothing.
TEST_F(DamagedStoreRefusalTest, ReturnEscapeAndASignalStillOnlyCloseIt)
{
    expectEachCloses([this] { return window(); },
        {
            { "Close", [](QMessageBox &box) { box.button(QMessageBox::Close)->click(); } },
            { "Return", [](QMessageBox &box) { QTest::keyClick(&box, Qt::Key_Return); } },
            { "Escape", [](QMessageBox &box) { QTest::keyClick(&box, Qt::Key_Escape); } },
            { "the window's close button", [](QMessageBox &box) { box.close(); } },
            { "a signal", [](QMessageBox &box) { box.reject(); } },
        });
    // No attempt and unchanged bytes show that none of these ways called openPastDamage or wrote a
    // copy.
    EXPECT_EQ(m_attempts, 0);
    EXPECT_EQ(m_opened, nullptr);
    EXPECT_EQ(filesIn(m_directory.path()), m_before);
}

TEST_F(DamagedStoreRefusalTest, TakingItKeepsACopyOfBothFilesAndOpensTheStoreAsSQLiteOpensIt)
{
    // What SQLite itself reads from the damaged store, expected to be the first save; the opened
    // store must list the same labels.
    const QStringList sqliteReads = test::DamagedStore::labelsSQLiteReads(m_path.real());
    ASSERT_EQ(sqliteReads, test::DamagedStore::firstSave());
    const std::unique_ptr<QMessageBox> box = window();
    QSignalSpy finished(box.get(), &QDialog::finished);
    box->open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
    openButton(*box)->click();

    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(box->isVisible());
    ASSERT_NE(m_opened, nullptr);
    QStringList labels;
    for (const auto &account : m_opened->accounts())
        labels << account->label();
    EXPECT_EQ(labels, sqliteReads);
    // The copies, beside the store, byte for byte what the store's files were; the user's alone.
    for (const char *suffix : { "", "-wal" }) {
        SCOPED_TRACE(suffix);
        const QString copy = m_copy + QLatin1String(suffix);
        EXPECT_EQ(bytesOf(copy), m_before.at(QFileInfo(m_path.real()).fileName() + QLatin1String(suffix)));
        // 0x0077 masks Qt's group and other permission bits, so any of them being set fails.
        EXPECT_EQ(QFileInfo(copy).permissions() & 0x0077, 0) << "readable by others";
    }
    // SQLite reads the same labels from the copy, so the copy holds the store as it was, damage
    // included.
    EXPECT_EQ(test::DamagedStore::labelsSQLiteReads(m_copy), sqliteReads);
}

// A copy cut short (here the process may not write a file that long, as a full disk stops it) leaves the window up,
// saying so, with nothing opened and no part of a copy; taken again once it can be made, it opens the store.
TEST_F(DamagedStoreRefusalTest, ACopyThatCannotBeMadeKeepsTheWindowAndOpensNothing)
{
    const std::unique_ptr<QMessageBox> box = window();
    const qsizetype storeSize = m_before.at(QStringLiteral("tracker.store")).size();
    // At least two bytes, so half the size is a nonzero limit below the file's length.
    ASSERT_GT(storeSize, 1);
    bool shownAfterTheFailure = false;
    QString saidAfterTheFailure;
    bool openedAfterTheFailure = true;
    std::map<QString, QByteArray> filesAfterTheFailure;
    // A zero timer runs this inside exec's event loop, once the window is up.
    QTimer::singleShot(0, box.get(), [&] {
        rlimit limit {};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
        const rlimit previous = limit;
        // Half the store's size lets the copy begin but not finish.
        limit.rlim_cur = rlim_t(storeSize / 2);
        // With SIGXFSZ ignored, a write past the limit fails with an error, which gives the "File
        // too large" text below, instead of ending the process.
        const auto formerAction = std::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
        openButton(*box)->click();
        ::setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, formerAction);
        shownAfterTheFailure = box->isVisible();
        saidAfterTheFailure = box->informativeText();
        openedAfterTheFailure = m_opened != nullptr;
        filesAfterTheFailure = filesIn(m_directory.path());
        // The second click is posted so it runs after this handler returns, with the limit lifted;
        // it should open the store and close the window, which ends exec.
        QTimer::singleShot(0, box.get(), [&] { openButton(*box)->click(); });
    });
    box->exec();

    EXPECT_TRUE(shownAfterTheFailure);
    EXPECT_EQ(saidAfterTheFailure.toStdString(),
        "The store\u2019s files are left as they are. They could not be copied to \u201C" + m_copy.toStdString()
            + "\u201D (File too large), so the store was not opened.");
    EXPECT_FALSE(openedAfterTheFailure);
    EXPECT_EQ(filesAfterTheFailure, m_before);
    EXPECT_EQ(box->text(), m_sentence);
    // The second time, with room for the copy.
    EXPECT_EQ(m_attempts, 2);
    EXPECT_FALSE(box->isVisible());
    EXPECT_NE(m_opened, nullptr);
}

// Should SQLite refuse the store all the same once the copy is made, the window says so and where the copy is, with
// nothing more to offer than Close.
TEST(StoreRefusalTest, AStoreRefusedAfterItsCopyLeavesCloseAloneAndSaysWhereTheCopyIs)
{
    const QString copy = QStringLiteral("/home/sam/tracker.store.damaged-2026-12-16-093015");
    const QString failure = QStringLiteral("Unable to create the local tracker store: /home/sam/tracker.store could "
                                           "not be read (disk I/O error).");
    std::unique_ptr<AccountStore> opened;
    // The callback reports a copy made together with a failure message and touches no file, so
    // only the window's reaction to that result is tested.
    const std::unique_ptr<QMessageBox> box = StoreRefusal::damagedWindow(
        QStringLiteral("Unable to create the local tracker store: /home/sam/tracker.store is damaged."), copy,
        [&](const QString &) {
            StoreSetup::PastDamage past;
            past.copy = copy;
            past.failureMessage = failure;
            return past;
        },
        opened);
    box->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(box.get()));
    openButton(*box)->click();
    // Delivering deferred deletes removes any button scheduled for deletion before findChild looks
    // for it below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->text(), failure);
    EXPECT_EQ(box->informativeText().toStdString(),
        "Its files were first copied as they were to \u201C" + copy.toStdString() + "\u201D.");
    ASSERT_EQ(box->buttons().size(), 1);
    EXPECT_EQ(box->standardButton(box->buttons().front()), QMessageBox::Close);
    // With the other button gone, focus must rest on Close.
    EXPECT_EQ(QApplication::focusWidget(), box->button(QMessageBox::Close));
    EXPECT_EQ(openButton(*box), nullptr);
    box->hide();
}

} // namespace
} // namespace tallyvane
