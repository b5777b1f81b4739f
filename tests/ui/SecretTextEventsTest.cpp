// A key typed, pasted, replaced, selected and cleared in the wizard and in the editor reaches the desktop's
// accessibility bus only as mask characters.
#include "ui/components/SecretTextEvents.h"

#include "support/AppFixture.h"
#include "ui/UiTestSupport.h"
#include "ui/components/Clipboard.h"
#include "ui/editor/AccountEditorDialog.h"
#include "ui/onboarding/OnboardingDialog.h"
#include "workspace/UrlOpener.h"
#include "workspace/editor/AccountEditorSession.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QClipboard>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tallyvane::test {
namespace {

const QString kBridgeConnection = QStringLiteral("a11y");
const QString kReaderConnection = QStringLiteral("secretTextReader");
const QString kEventInterface = QStringLiteral("org.a11y.atspi.Event.Object");

const QString kKey = QStringLiteral("sk-admin-Q7vL9x2PmN4w");
const QString kTyped = QStringLiteral("Zr8Tb5");
constexpr QChar kBullet = QChar(0x2022);

class BusReader : public QObject {
    Q_OBJECT

public:
    // The texts each signal carried, one list per signal.
    std::vector<QStringList> signalTexts;

public Q_SLOTS:
    void received(const QDBusMessage &message)
    {
        QStringList texts;
        for (const QVariant &argument : message.arguments()) {
            const QVariant value
                = argument.canConvert<QDBusVariant>() ? argument.value<QDBusVariant>().variant() : argument;
            if (value.metaType() == QMetaType::fromType<QString>())
                texts << value.toString();
        }
        signalTexts.push_back(texts);
    }
};

class FixedClipboard final : public Clipboard {
public:
    std::optional<QString> text() const override { return contents; }
    std::optional<QString> contents;
};

class NoUrlOpener final : public UrlOpener {
public:
    void open(const QUrl &) override { }
};

// Started by the test below on a real display with the desktop's accessibility bus, so Qt's own bridge runs: it is
// told of listeners by the bus's registry, and sends each change on the bus for them.
class SecretTextEventsOnTheBusTest : public AppFixture {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != u"xcb"_qs)
            GTEST_SKIP() << "runs on the display the test below starts";
        // The bridge starts when first asked, and connects to the accessibility bus the session bus names.
        (void)QAccessible::isActive();
        ASSERT_TRUE(QTest::qWaitFor(
            [] { return QAccessible::isActive() && QDBusConnection(kBridgeConnection).isConnected(); }, 10000));
        m_bridge = QDBusConnection(kBridgeConnection);
        const QDBusMessage address = QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
            u"org.a11y.Bus"_qs, u"/org/a11y/bus"_qs, u"org.a11y.Bus"_qs, u"GetAddress"_qs));
        ASSERT_EQ(address.type(), QDBusMessage::ReplyMessage) << address.errorMessage().toStdString();
        m_reader = QDBusConnection::connectToBus(address.arguments().value(0).toString(), kReaderConnection);
        ASSERT_TRUE(m_reader.isConnected());
        // A reader listening for text changes, as a screen reader registers itself.
        QDBusMessage listen = QDBusMessage::createMethodCall(u"org.a11y.atspi.Registry"_qs,
            u"/org/a11y/atspi/registry"_qs, u"org.a11y.atspi.Registry"_qs, u"RegisterEvent"_qs);
        listen << u"object:text-changed"_qs << QStringList() << QString();
        const QDBusMessage registered = m_reader.call(listen);
        ASSERT_EQ(registered.type(), QDBusMessage::ReplyMessage) << registered.errorMessage().toStdString();
        ASSERT_TRUE(m_reader.connect(m_bridge.baseService(), QString(), kEventInterface, u"TextChanged"_qs,
            &m_busReader, SLOT(received(QDBusMessage))));
        // The bridge now sends text changes: an ordinary field's arrive as typed.
        QLineEdit plain;
        plain.show();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                plain.insert(u"a"_qs);
                QTest::qWait(20);
                return !m_busReader.signalTexts.empty() && m_busReader.signalTexts.back().contains(u"a"_qs);
            },
            10000));
        m_busReader.signalTexts.clear();
    }

    void TearDown() override { QDBusConnection::disconnectFromBus(kReaderConnection); }

    // Every signal has come once the last change (the field cleared) has.
    void waitForTheClearedField()
    {
        (void)QTest::qWaitFor(
            [&] { return !m_busReader.signalTexts.empty() && m_busReader.signalTexts.back().value(0) == u"delete"_qs; },
            2000);
        QTest::qWait(50);
    }

    // Fails for each signal that carries four characters of the key in a row, and for the signals' texts put end to
    // end doing so (a key typed one character per signal).
    void expectNothingOfTheKeyOnTheBus(const QString &typedKey)
    {
        ASSERT_FALSE(m_busReader.signalTexts.empty()) << "the bridge sent nothing";
        QString all;
        for (const QStringList &texts : m_busReader.signalTexts) {
            for (const QString &text : texts) {
                for (const QString &secret : { kKey, typedKey }) {
                    for (qsizetype start = 0; start + 4 <= secret.size(); ++start) {
                        EXPECT_FALSE(text.contains(secret.mid(start, 4))) << text.toStdString();
                    }
                }
            }
            if (texts.size() > 1)
                all += texts.at(1);
        }
        for (const QString &secret : { kKey, typedKey }) {
            for (qsizetype start = 0; start + 4 <= secret.size(); ++start)
                EXPECT_FALSE(all.contains(secret.mid(start, 4))) << "end to end: " << all.toStdString();
        }
        // A reader still hears that something was typed, pasted or cleared: one bullet per character.
        bool pastedAsBullets = false;
        for (const QStringList &texts : m_busReader.signalTexts)
            pastedAsBullets = pastedAsBullets || texts.value(1) == QString(kKey.size(), kBullet);
        EXPECT_TRUE(pastedAsBullets);
    }

    // Types one character at a time, through the field's own editing as a key press does: on X the test's own key
    // events do not reach the dialogs' fields.
    static void type(QLineEdit *field, const QString &text)
    {
        for (const QChar character : text)
            field->insert(QString(character));
    }

    static void expectReadMasked(QLineEdit *field)
    {
        QAccessibleInterface *read = QAccessible::queryAccessibleInterface(field);
        ASSERT_NE(read, nullptr);
        for (const QAccessible::Text kind : { QAccessible::Name, QAccessible::Description, QAccessible::Value })
            EXPECT_FALSE(read->text(kind).contains(kKey.left(4))) << read->text(kind).toStdString();
        ASSERT_NE(read->textInterface(), nullptr);
        const QString text = read->textInterface()->text(0, read->textInterface()->characterCount());
        EXPECT_FALSE(text.contains(kKey.left(4))) << text.toStdString();
    }

    QDBusConnection m_bridge { QString() };
    QDBusConnection m_reader { QString() };
    BusReader m_busReader;
};

TEST_F(SecretTextEventsOnTheBusTest, DISABLED_TheWizardsKeyReachesTheBusOnlyAsBullets)
{
    auto clipboard = std::make_shared<FixedClipboard>();
    OnboardingSession::Callbacks callbacks {
        .onCreateAccount = [](const OnboardingDraft &, QString &) { return false; },
        .onExploreSample = {},
        .onFinish = {},
        .dismiss = {},
    };
    OnboardingDialog dialog(*m_settings, callbacks,
        OnboardingSession::Context {
            .existingLabels = {},
            .labelExists = {},
            .clock = m_clock,
            .connector = ConnectionTest::openAIConnector(),
        },
        OnboardingDialog::Options { .reduceMotion = true, .clipboard = clipboard, .mayDismiss = {} });
    dialog.show();
    OnboardingSession &session = dialog.session();
    session.startSetup();
    session.next();
    session.setLabel(u"Team"_qs);
    session.next();
    session.selectConnectionMode(ConnectionMode::apiKey);
    auto *field = child<QLineEdit>(&dialog, u"keyField"_qs);
    ASSERT_NE(field, nullptr);

    clipboard->contents = kKey;
    child<QAbstractButton>(&dialog, u"pasteButton"_qs)->click();
    ASSERT_EQ(field->text(), kKey);
    field->setFocus();
    field->end(false);
    type(field, kTyped);
    ASSERT_EQ(session.fields().apiKey, kKey + kTyped);
    expectReadMasked(field);
    field->selectAll();
    // Pasted over the whole key: replaced.
    child<QAbstractButton>(&dialog, u"pasteButton"_qs)->click();
    ASSERT_EQ(field->text(), kKey);
    child<QAbstractButton>(&dialog, u"manualInsteadButton"_qs)->click();
    ASSERT_EQ(field->text(), QString());

    waitForTheClearedField();
    expectNothingOfTheKeyOnTheBus(kKey + kTyped);
}

TEST_F(SecretTextEventsOnTheBusTest, DISABLED_TheEditorsKeyReachesTheBusOnlyAsBullets)
{
    AccountEditorDialog dialog(std::make_unique<AccountEditorSession>(
        *m_store, *m_settings, m_clock, std::nullopt, std::make_shared<NoUrlOpener>()));
    dialog.show();
    child<QAbstractButton>(&dialog, u"secondAuthTile"_qs)->click();
    auto *field = child<QLineEdit>(&dialog, u"apiKeyField"_qs);
    ASSERT_NE(field, nullptr);
    field->setFocus();

    QGuiApplication::clipboard()->setText(kKey);
    field->paste();
    ASSERT_EQ(field->text(), kKey);
    type(field, kTyped);
    ASSERT_EQ(dialog.session().form().secretInput, kKey + kTyped);
    expectReadMasked(field);
    // Cleared by hand, then pasted again and cleared by a change of the way of connecting.
    field->selectAll();
    field->backspace();
    ASSERT_EQ(dialog.session().form().secretInput, QString());
    field->paste();
    ASSERT_EQ(dialog.session().form().secretInput, kKey);
    child<QAbstractButton>(&dialog, u"providerPageTile"_qs)->click();
    ASSERT_EQ(dialog.session().form().secretInput, QString());
    ASSERT_EQ(field->text(), QString());
    QGuiApplication::clipboard()->clear();

    waitForTheClearedField();
    expectNothingOfTheKeyOnTheBus(kKey + kTyped);
}

// A private desktop for the tests above: a virtual X server, a session bus of its own and the desktop's accessibility
// bus on it (at-spi's bus launcher, which starts the bus and its registry), ended with the test.
class AccessibleDesktop {
public:
    static constexpr const char *kLauncher = "/usr/libexec/at-spi-bus-launcher";

    AccessibleDesktop()
    {
        m_x.start(u"Xvfb"_qs,
            { u"-displayfd"_qs, u"1"_qs, u"-screen"_qs, u"0"_qs, u"1280x800x24"_qs, u"-nolisten"_qs, u"tcp"_qs });
        m_display = QLatin1Char(':') + firstLine(m_x);
        m_bus.start(u"dbus-daemon"_qs, { u"--session"_qs, u"--nofork"_qs, u"--print-address=1"_qs });
        m_busAddress = firstLine(m_bus);
        if (m_display.size() < 2 || m_busAddress.isEmpty())
            return;
        m_environment = QProcessEnvironment::systemEnvironment();
        m_environment.insert(u"DISPLAY"_qs, m_display);
        m_environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_qs, m_busAddress);
        m_environment.remove(u"WAYLAND_DISPLAY"_qs);
        m_launcher.setProcessEnvironment(m_environment);
        m_launcher.start(QString::fromLatin1(kLauncher), { u"--launch-immediately"_qs });
        QDBusConnection bus = QDBusConnection::connectToBus(m_busAddress, u"accessibleDesktop"_qs);
        m_ready = QTest::qWaitFor(
            [&] { return bus.isConnected() && bus.interface()->isServiceRegistered(u"org.a11y.Bus"_qs); }, 10000);
        QDBusConnection::disconnectFromBus(u"accessibleDesktop"_qs);
    }

    ~AccessibleDesktop()
    {
        for (QProcess *process : { &m_launcher, &m_bus, &m_x }) {
            process->terminate();
            if (!process->waitForFinished(10000)) {
                process->kill();
                process->waitForFinished();
            }
        }
    }

    bool isReady() const { return m_ready; }
    const QProcessEnvironment &environment() const { return m_environment; }

private:
    static QString firstLine(QProcess &process)
    {
        if (!process.waitForStarted(10000))
            return QString();
        while (!process.canReadLine() && process.waitForReadyRead(10000)) { }
        return QString::fromLatin1(process.readLine()).trimmed();
    }

    QProcess m_x;
    QProcess m_bus;
    QProcess m_launcher;
    QString m_display;
    QString m_busAddress;
    QProcessEnvironment m_environment;
    bool m_ready = false;
};

// The key is pasted, typed, replaced, selected and cleared in the wizard and in the editor, in this program started
// again on a real display with Qt's own bridge and a listener on the accessibility bus.
TEST(SecretTextEventsTest, NothingOfAKeyReachesARealAccessibilityBus)
{
    for (const char *program : { "Xvfb", "dbus-daemon" }) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
            GTEST_SKIP() << program << " is not installed";
    }
    if (!QFile::exists(QString::fromLatin1(AccessibleDesktop::kLauncher)))
        GTEST_SKIP() << "at-spi2-core is not installed";
    const AccessibleDesktop desktop;
    ASSERT_TRUE(desktop.isReady()) << "the private desktop did not start";
    QProcessEnvironment environment = desktop.environment();
    environment.insert(u"TALLYVANE_TEST_PLATFORM"_qs, u"xcb"_qs);
    // The bridge follows the desktop's switch for assistive technology, which no settings daemon sets here.
    environment.insert(u"QT_LINUX_ACCESSIBILITY_ALWAYS_ON"_qs, u"1"_qs);
    // xkbcommon reads the X server's keymap with strndup over unterminated names, which the strict string checks
    // take for an overflow.
    environment.insert(u"ASAN_OPTIONS"_qs, u"detect_leaks=1:abort_on_error=0:strict_string_checks=0"_qs);
    QProcess run;
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QCoreApplication::applicationFilePath(),
        { u"--gtest_also_run_disabled_tests"_qs, u"--gtest_filter=SecretTextEventsOnTheBusTest.*"_qs });
    ASSERT_TRUE(run.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(run.readAll());
    EXPECT_EQ(run.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(u"[  PASSED  ] 2 tests"_qs)) << output.toStdString();
}

} // namespace
} // namespace tallyvane::test

#include "SecretTextEventsTest.moc"
