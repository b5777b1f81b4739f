#include "ui/theme/Theme.h"

#include "ui/theme/Palette.h"
#include "ui/theme/Typography.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPalette>
#include <QStyleFactory>

#include <array>

namespace tallyvane::Theme {

namespace {

constexpr std::array kFontResources {
    ":/fonts/Inter-Regular.otf",
    ":/fonts/Inter-Medium.otf",
    ":/fonts/Inter-SemiBold.otf",
    ":/fonts/Inter-Bold.otf",
    ":/fonts/MaterialIcons-Regular.ttf",
};

bool g_installed = false;
bool g_fontsInstalled = false;

QPalette lightPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, Palette::windowBackground());
    palette.setColor(QPalette::WindowText, Palette::text());
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::AlternateBase, Palette::material());
    palette.setColor(QPalette::Text, Palette::text());
    palette.setColor(QPalette::Button, Palette::material());
    palette.setColor(QPalette::ButtonText, Palette::text());
    palette.setColor(QPalette::Highlight, Palette::accent());
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, Palette::accent());
    palette.setColor(QPalette::PlaceholderText, Palette::secondaryText());
    palette.setColor(QPalette::ToolTipBase, Qt::white);
    palette.setColor(QPalette::ToolTipText, Palette::text());
    palette.setColor(QPalette::Disabled, QPalette::WindowText, Palette::tertiaryText());
    palette.setColor(QPalette::Disabled, QPalette::Text, Palette::tertiaryText());
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, Palette::tertiaryText());
    return palette;
}

} // namespace

void install()
{
    if (g_installed)
        return;
    g_installed = true;
    bool allFonts = true;
    for (const char *resource : kFontResources)
        allFonts = QFontDatabase::addApplicationFont(QString::fromLatin1(resource)) >= 0 && allFonts;
    g_fontsInstalled = allFonts;
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(lightPalette());
    QApplication::setFont(Typography::font(TextStyle::body));
}

bool fontsInstalled()
{
    return g_fontsInstalled;
}

} // namespace tallyvane::Theme
