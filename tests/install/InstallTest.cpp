// What `cmake --install` puts into a prefix, checked as a desktop and a software centre would read it.
#include "platform/KeychainStore.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <signal.h>

namespace tallyvane {
namespace {

const QString kId = QStringLiteral("app.tallyvane.Tallyvane");
constexpr int kProcessTimeoutMs = 120000;
constexpr int kWindowTimeoutMs = 60000;

struct Finished {
    int exitCode = -1;
    QString output; // standard output and error, interleaved
};

Finished runProgram(const QString &program, const QStringList &arguments,
    const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForStarted(kProcessTimeoutMs))
        return { -1, QStringLiteral("cannot start ") + program };
    if (!process.waitForFinished(kProcessTimeoutMs) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished();
        return { -1, program + QStringLiteral(" did not finish: ") + QString::fromLocal8Bit(process.readAll()) };
    }
    return { process.exitCode(), QString::fromLocal8Bit(process.readAll()) };
}

QStringList iconSizes()
{
    return QStringLiteral(TALLYVANE_ICON_SIZES).split(QLatin1Char(','));
}

QString iconPath(const QString &side)
{
    return QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(side, kId);
}

// The keys of the [Desktop Entry] group.
QHash<QString, QString> desktopEntry(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QHash<QString, QString> keys;
    bool inEntry = false;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('[')))
            inEntry = line == QStringLiteral("[Desktop Entry]");
        else if (inEntry && line.contains(QLatin1Char('=')))
            keys.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
    }
    return keys;
}

// The text of each element of the metainfo, with the launchable's type kept as "launchable@type".
QHash<QString, QString> metainfo(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QHash<QString, QString> values;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QString name = xml.name().toString();
        if (name == QStringLiteral("launchable"))
            values.insert(QStringLiteral("launchable@type"), xml.attributes().value(QStringLiteral("type")).toString());
        if (name == QStringLiteral("component"))
            values.insert(QStringLiteral("component@type"), xml.attributes().value(QStringLiteral("type")).toString());
        if (name != QStringLiteral("component") && name != QStringLiteral("description")
            && name != QStringLiteral("provides"))
            values.insert(name, xml.readElementText(QXmlStreamReader::IncludeChildElements).simplified());
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return values;
}

class InstallTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_prefix.isValid());
        const Finished install = runProgram(QStringLiteral(TALLYVANE_CMAKE_COMMAND),
            { QStringLiteral("--install"), QStringLiteral(TALLYVANE_BUILD_DIR), QStringLiteral("--prefix"),
                m_prefix.path() });
        ASSERT_EQ(install.exitCode, 0) << install.output.toStdString();
    }

    QString path(const QString &relative) const { return m_prefix.filePath(relative); }

    QTemporaryDir m_prefix;
};

TEST_F(InstallTest, PutsTheProgramEntryIconsAndMetainfoInThePrefixAndNothingElse)
{
    QStringList expected { QStringLiteral("bin/tallyvane"), QStringLiteral("share/applications/") + kId + ".desktop",
        QStringLiteral("share/metainfo/") + kId + ".metainfo.xml" };
    for (const QString &side : iconSizes())
        expected << iconPath(side);
    QStringList installed;
    QDirIterator files(m_prefix.path(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext())
        installed << QDir(m_prefix.path()).relativeFilePath(files.next());
    expected.sort();
    installed.sort();
    EXPECT_EQ(installed, expected);

    EXPECT_TRUE(QFileInfo(path(QStringLiteral("bin/tallyvane"))).isExecutable());
    // The usual sizes, each painted at its own size from the app's drawing: an opaque blue tile.
    EXPECT_GE(iconSizes().size(), 6);
    for (const QString &side : iconSizes()) {
        const QImage icon(path(iconPath(side)));
        ASSERT_FALSE(icon.isNull()) << side.toStdString();
        EXPECT_EQ(icon.size(), QSize(side.toInt(), side.toInt()));
        const QColor corner = icon.pixelColor(1, icon.height() - 2);
        EXPECT_EQ(corner.alpha(), 255) << side.toStdString();
        EXPECT_GT(corner.blue(), corner.red() + 80) << side.toStdString();
    }
}

TEST_F(InstallTest, DesktopEntryAndMetainfoPassTheirValidators)
{
    const Finished entry = runProgram(QStringLiteral("desktop-file-validate"),
        { path(QStringLiteral("share/applications/") + kId + QStringLiteral(".desktop")) });
    EXPECT_EQ(entry.exitCode, 0) << entry.output.toStdString();
    // Hints are suggestions; a warning would be a fault of ours.
    EXPECT_FALSE(entry.output.contains(QStringLiteral("error:"))) << entry.output.toStdString();
    EXPECT_FALSE(entry.output.contains(QStringLiteral("warning:"))) << entry.output.toStdString();

    // Strict: infos and warnings fail too, not only errors.
    const Finished appstream = runProgram(QStringLiteral("appstreamcli"),
        { QStringLiteral("validate"), QStringLiteral("--no-net"), QStringLiteral("--strict"),
            path(QStringLiteral("share/metainfo/") + kId + QStringLiteral(".metainfo.xml")) });
    EXPECT_EQ(appstream.exitCode, 0) << appstream.output.toStdString();
}

TEST_F(InstallTest, EntryAndMetainfoNameTheAppByTheIdItsSecretsAreFiledUnder)
{
    EXPECT_EQ(QString::fromLatin1(KeychainStore::kService), kId);

    const QHash<QString, QString> entry
        = desktopEntry(path(QStringLiteral("share/applications/") + kId + QStringLiteral(".desktop")));
    EXPECT_EQ(entry.value(QStringLiteral("Type")), QStringLiteral("Application"));
    EXPECT_EQ(entry.value(QStringLiteral("Name")), QStringLiteral("Tallyvane"));
    EXPECT_FALSE(entry.value(QStringLiteral("GenericName")).isEmpty());
    EXPECT_FALSE(entry.value(QStringLiteral("Comment")).isEmpty());
    // Found on PATH, so the entry holds for any prefix; the program is the one installed beside it.
    EXPECT_EQ(entry.value(QStringLiteral("Exec")), QStringLiteral("tallyvane"));
    EXPECT_EQ(entry.value(QStringLiteral("Icon")), kId);
    EXPECT_EQ(entry.value(QStringLiteral("Categories")), QStringLiteral("Utility;Monitor;"));
    // The class Qt gives the window on X11: the application name.
    EXPECT_EQ(entry.value(QStringLiteral("StartupWMClass")), QStringLiteral("Tallyvane"));

    const QHash<QString, QString> info
        = metainfo(path(QStringLiteral("share/metainfo/") + kId + QStringLiteral(".metainfo.xml")));
    EXPECT_EQ(info.value(QStringLiteral("component@type")), QStringLiteral("desktop-application"));
    EXPECT_EQ(info.value(QStringLiteral("id")), kId);
    EXPECT_EQ(info.value(QStringLiteral("name")), QStringLiteral("Tallyvane"));
    EXPECT_EQ(info.value(QStringLiteral("launchable@type")), QStringLiteral("desktop-id"));
    EXPECT_EQ(info.value(QStringLiteral("launchable")), kId + QStringLiteral(".desktop"));
    EXPECT_EQ(info.value(QStringLiteral("binary")), entry.value(QStringLiteral("Exec")));
}

// A virtual X server of its own, ended with the test (which also ends any client still connected).
class XServer {
public:
    XServer()
    {
        // The server writes its display number to the given descriptor once it accepts clients.
        m_process.start(QStringLiteral("Xvfb"),
            { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp") });
        if (!m_process.waitForStarted(kProcessTimeoutMs))
            return;
        while (!m_process.canReadLine() && m_process.waitForReadyRead(kProcessTimeoutMs)) { }
        const QString number = QString::fromLatin1(m_process.readLine()).trimmed();
        if (!number.isEmpty())
            m_display = QLatin1Char(':') + number;
    }

    ~XServer()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    // Empty when the server did not start.
    const QString &display() const { return m_display; }

private:
    QProcess m_process;
    QString m_display;
};

// The app's main window among the server's windows, by its title, as "<id> (\"<instance>\" \"<class>\")"; the
// client leader window Qt also names after the app has no class. Empty until the window exists.
QString mainWindow(const QString &display)
{
    const Finished tree = runProgram(QStringLiteral("xwininfo"),
        { QStringLiteral("-display"), display, QStringLiteral("-root"), QStringLiteral("-tree") });
    const QRegularExpressionMatch found
        = QRegularExpression(QStringLiteral("(0x[0-9a-f]+) \"Tallyvane\": (\\(\"[^\"]*\" \"[^\"]*\"\\))"))
              .match(tree.output);
    return found.hasMatch() ? found.captured(1) + QLatin1Char(' ') + found.captured(2) : QString();
}

// `xprop` on one window, every value in full.
Finished windowProperties(const QString &display, const QString &window, const QStringList &properties)
{
    return runProgram(QStringLiteral("xprop"),
        QStringList { QStringLiteral("-display"), display, QStringLiteral("-id"), window, QStringLiteral("-len"),
            QStringLiteral("100000000") }
            + properties);
}

TEST_F(InstallTest, StartedFromTheInstalledEntryTheWindowCarriesTheAppsClassAndIcon)
{
    for (const char *program : { "Xvfb", "gio", "xwininfo", "xprop" }) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
            GTEST_SKIP() << program << " is not installed";
    }
    const XServer server;
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    const QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // As a desktop would: the prefix's programs on PATH, its data beside the system's.
    environment.insert(QStringLiteral("PATH"),
        path(QStringLiteral("bin")) + QLatin1Char(':') + environment.value(QStringLiteral("PATH")));
    environment.insert(QStringLiteral("XDG_DATA_DIRS"),
        path(QStringLiteral("share")) + QStringLiteral(":/usr/local/share:/usr/share"));
    environment.insert(QStringLiteral("DISPLAY"), server.display());
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("TALLYVANE_STORE_PATH"), home.filePath(QStringLiteral("tracker.store")));
    // The app is ended with the X server rather than quit.
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));

    const Finished launch = runProgram(QStringLiteral("gio"),
        { QStringLiteral("launch"), path(QStringLiteral("share/applications/") + kId + QStringLiteral(".desktop")) },
        environment);
    ASSERT_EQ(launch.exitCode, 0) << launch.output.toStdString();

    QString window;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(window = mainWindow(server.display())).isEmpty(); }, kWindowTimeoutMs))
        << "no main window appeared";
    // Instance and class; the class is what the entry's StartupWMClass names.
    EXPECT_EQ(window.section(QLatin1Char(' '), 1), QStringLiteral("(\"tallyvane\" \"Tallyvane\")"));
    window = window.section(QLatin1Char(' '), 0, 0);
    const Finished pidProperty = windowProperties(server.display(), window, { QStringLiteral("_NET_WM_PID") });
    const QRegularExpressionMatch pid
        = QRegularExpression(QStringLiteral("_NET_WM_PID\\(CARDINAL\\) = (\\d+)")).match(pidProperty.output);
    EXPECT_TRUE(pid.hasMatch()) << pidProperty.output.toStdString();

    // The icon as plain numbers: width, height, then one ARGB value per pixel, row by row. Qt sets it right after
    // the class, so it may still be on its way.
    Finished icon;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            icon = windowProperties(server.display(), window,
                { QStringLiteral("-f"), QStringLiteral("_NET_WM_ICON"), QStringLiteral("32c"),
                    QStringLiteral("_NET_WM_ICON") });
            return icon.output.contains(QStringLiteral("_NET_WM_ICON(CARDINAL) = "));
        },
        kWindowTimeoutMs));
    const QStringList numbers = icon.output.section(QLatin1Char('='), 1).split(QLatin1Char(','), Qt::SkipEmptyParts);
    ASSERT_GE(numbers.size(), 2) << icon.output.toStdString();
    const int width = numbers.at(0).trimmed().toInt();
    const int height = numbers.at(1).trimmed().toInt();
    ASSERT_TRUE(iconSizes().contains(QString::number(width))) << width;
    ASSERT_EQ(height, width);
    ASSERT_GE(numbers.size(), 2 + width * height);
    // The window's icon is the installed icon of that size, pixel for pixel at a few places.
    const QImage installed = QImage(path(iconPath(QString::number(width)))).convertToFormat(QImage::Format_ARGB32);
    for (const QPoint at : { QPoint(2, height - 3), QPoint(width / 2, height / 2), QPoint(width / 3, height / 5) }) {
        const QRgb shown = numbers.at(2 + at.y() * width + at.x()).trimmed().toUInt();
        EXPECT_EQ(QColor::fromRgba(shown), installed.pixelColor(at)) << at.x() << "," << at.y();
    }

    if (pid.hasMatch())
        ::kill(pid.captured(1).toInt(), SIGTERM);
}

} // namespace
} // namespace tallyvane
