// Pictures of the shell's own windows under the build folder's gallery/, to review by eye: the sidebar at its
// narrowest, both confirmation dialogs and the settings window.
#include "platform/UserSettings.h"
#include "ui/UiTestSupport.h"
#include "ui/components/ConfirmationDialog.h"
#include "ui/shell/SettingsWindow.h"
#include "ui/shell/SidebarView.h"
#include "ui/theme/Palette.h"

#include <QApplication>
#include <QDir>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tallyvane {
namespace {

// Uses the test build folder when the build defines it, and the current folder otherwise.
QString galleryFolder()
{
#ifdef QT_TESTCASE_BUILDDIR
    return QStringLiteral(QT_TESTCASE_BUILDDIR "/gallery");
#else
    return QDir::current().filePath(QStringLiteral("gallery"));
#endif
}

void save(QWidget *widget, const QString &file)
{
    // The widget is laid out and painted for grabbing but never appears on screen.
    widget->setAttribute(Qt::WA_DontShowOnScreen);
    widget->show();
    QApplication::processEvents();
    const QImage image = widget->grab().toImage();
    ASSERT_TRUE(QDir().mkpath(galleryFolder()));
    const QString path = QDir(galleryFolder()).filePath(file);
    ASSERT_TRUE(image.save(path, "PNG")) << path.toStdString();
    // Counts pixels unlike the colour at (1, 1), which is taken as the background, and asks for
    // more than 1/200 of the area. For a 230 by 760 sidebar, that is more than 874 pixels.
    EXPECT_GT(test::inkPixels(image, image.pixelColor(1, 1)), image.width() * image.height() / 200)
        << file.toStdString() << " is not blank";
}

// Cycles providers and labels by index mod 4 and statuses by index mod 6. Across twelve entries,
// each of the six statuses appears twice and each of the first four providers three times.
std::vector<SidebarEntry> twelveAccounts()
{
    std::vector<SidebarEntry> accounts;
    const SyncStatus statuses[] = { SyncStatus::current, SyncStatus::stale, SyncStatus::offline,
        SyncStatus::unsupported, SyncStatus::needsAttention, SyncStatus::partial };
    const QString labels[] = { QStringLiteral("Personal"), QStringLiteral("Research group with a long name"),
        QStringLiteral("Team"), QStringLiteral("Side project") };
    for (int index = 0; index < 12; ++index) {
        SidebarEntry entry;
        entry.id = QUuid::createUuid();
        entry.provider = allCases<AIProvider>()[static_cast<size_t>(index % 4)];
        entry.displayName = shortName(entry.provider) + QStringLiteral(" · ") + labels[index % 4];
        // The short identifier is the first six characters of the id's text, in upper case.
        entry.shortIdentifier = entry.id.toString(QUuid::Id128).left(6).toUpper();
        entry.effectiveSyncStatus = statuses[index % 6];
        accounts.push_back(entry);
    }
    return accounts;
}

TEST(ShellGallery, SidebarAtItsNarrowest)
{
    SidebarView sidebar({});
    const std::vector<SidebarEntry> accounts = twelveAccounts();
    // Selects the third entry, so a selected row appears in the picture.
    sidebar.setInput({ .accounts = accounts, .selection = SidebarSelection::ofAccount(accounts[2].id) });
    sidebar.resize(230, 760);
    save(&sidebar, QStringLiteral("shell-sidebar-230.png"));
}

TEST(ShellGallery, ConfirmationDialogs)
{
    for (const auto &[texts, file] : { std::pair { ConfirmationDialog::deleteAccount(), "shell-delete-dialog.png" },
             std::pair { ConfirmationDialog::clearSampleData(), "shell-clear-samples-dialog.png" } }) {
        ConfirmationDialog dialog(texts);
        save(&dialog, QString::fromLatin1(file));
    }
}

TEST(ShellGallery, SettingsWindow)
{
    QTemporaryDir directory;
    UserSettings settings(directory.filePath(QStringLiteral("settings.ini")));
    settings.setAutoRefreshEnabled(true);
    SettingsWindow window(settings, [](const QUrl &) {});
    save(&window, QStringLiteral("shell-settings.png"));
    auto *scroll = window.findChild<QScrollArea *>();
    // Scrolls to the bottom so the second picture shows the end of the form.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    save(&window, QStringLiteral("shell-settings-end.png"));
}

} // namespace
} // namespace tallyvane
