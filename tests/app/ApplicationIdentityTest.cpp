// How the app names itself to the desktop.
#include "app/Application.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

namespace tallyvane {
namespace {

// Puts the test runner's own names back, so later tests see the settings and paths they expect.
class ApplicationIdentityTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        QGuiApplication::setOrganizationName(m_organization);
        QGuiApplication::setApplicationName(m_name);
        QGuiApplication::setApplicationDisplayName(m_displayName);
        QGuiApplication::setApplicationVersion(m_version);
        QGuiApplication::setDesktopFileName(m_desktopFileName);
    }

private:
    const QString m_organization = QGuiApplication::organizationName();
    const QString m_name = QGuiApplication::applicationName();
    const QString m_displayName = QGuiApplication::applicationDisplayName();
    const QString m_version = QGuiApplication::applicationVersion();
    const QString m_desktopFileName = QGuiApplication::desktopFileName();
};

TEST_F(ApplicationIdentityTest, NamesTheInstalledDesktopEntryAndTheBuildsVersion)
{
    Application::installIdentity();

    // The id of the installed desktop entry (and of the stored secrets), which is the window's app id on Wayland.
    EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral("app.tallyvane.Tallyvane"));
    EXPECT_EQ(QGuiApplication::applicationVersion(), QStringLiteral(TALLYVANE_PROJECT_VERSION));
    // The X11 window class, which the desktop entry's StartupWMClass names.
    EXPECT_EQ(QGuiApplication::applicationName(), QStringLiteral("Tallyvane"));
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QStringLiteral("Tallyvane"));
    // Settings and the default store stay where earlier versions put them.
    EXPECT_EQ(QGuiApplication::organizationName(), QStringLiteral("Brindlecote"));
}

} // namespace
} // namespace tallyvane
