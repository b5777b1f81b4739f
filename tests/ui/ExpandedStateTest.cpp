#include "ui/components/CollapsibleGroup.h"
#include "ui/components/LabelledComboBox.h"
#include "ui/onboarding/ProviderPage.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <vector>

namespace tallyvane {
namespace {

const QString kBridgeConnection = QStringLiteral("a11y");
const QString kReaderConnection = QStringLiteral("expandedStateReader");

// What a screen reader gets on the accessibility bus.
class BusReader : public QObject {
    Q_OBJECT

public:
    std::vector<QDBusMessage> stateChanges;

public Q_SLOTS:
    void stateChanged(const QDBusMessage &message) { stateChanges.push_back(message); }
};

// One control that opens and closes, and how the user does it.
struct Expandable {
    const char *name;
    std::function<std::unique_ptr<QWidget>()> make;
    // The widget a reader reads as the expandable control.
    std::function<QWidget *(QWidget *)> control;
    std::function<void(QWidget *)> open;
    std::function<void(QWidget *)> close;
};

void PrintTo(const Expandable &expandable, std::ostream *out)
{
    *out << expandable.name;
}

QToolButton *notSure(QWidget *page)
{
    return page->findChild<QToolButton *>(QStringLiteral("notSureDisclosure"));
}

const Expandable kExpandables[] = {
    { "a group of the editor", [] { return std::make_unique<CollapsibleGroup>(QStringLiteral("Advanced details")); },
        [](QWidget *group) { return static_cast<QWidget *>(static_cast<CollapsibleGroup *>(group)->header()); },
        [](QWidget *group) { static_cast<CollapsibleGroup *>(group)->header()->click(); },
        [](QWidget *group) { static_cast<CollapsibleGroup *>(group)->header()->click(); } },
    { "the wizard's hint",
        [] { return std::make_unique<ProviderPage>(ProviderPage::Input {}, ProviderPage::Callbacks {}); },
        [](QWidget *page) { return static_cast<QWidget *>(notSure(page)); },
        [](QWidget *page) { notSure(page)->click(); }, [](QWidget *page) { notSure(page)->click(); } },
    { "a picker",
        [] {
            auto combo = std::make_unique<LabelledComboBox>();
            combo->addItems({ QStringLiteral("Tokens"), QStringLiteral("Requests") });
            return combo;
        },
        [](QWidget *combo) { return combo; }, [](QWidget *combo) { static_cast<QComboBox *>(combo)->showPopup(); },
        [](QWidget *combo) { static_cast<QComboBox *>(combo)->hidePopup(); } },
};

// A bus of the test's own stands in for the accessibility bus, and a connection under the name Qt's bridge gives its
// own for the bridge, which offscreen does not run.
class ExpandedStateTest : public ::testing::TestWithParam<Expandable> {
protected:
    void SetUp() override
    {
        if (!QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "no session bus (run inside dbus-run-session)";
        ASSERT_FALSE(QDBusConnection(kBridgeConnection).isConnected());
        m_bridge = QDBusConnection::connectToBus(QDBusConnection::SessionBus, kBridgeConnection);
        m_reader = QDBusConnection::connectToBus(QDBusConnection::SessionBus, kReaderConnection);
        ASSERT_TRUE(m_bridge.isConnected());
        // Only this process's own signals: the other tests that run meanwhile share the bus.
        ASSERT_TRUE(m_reader.connect(m_bridge.baseService(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"),
            QStringLiteral("StateChanged"), &m_busReader, SLOT(stateChanged(QDBusMessage))));
    }

    void TearDown() override
    {
        QDBusConnection::disconnectFromBus(kReaderConnection);
        QDBusConnection::disconnectFromBus(kBridgeConnection);
    }

    // The state changes read on the bus so far, once they have all come.
    const std::vector<QDBusMessage> &busChanges(size_t expected)
    {
        (void)QTest::qWaitFor([&] { return m_busReader.stateChanges.size() >= expected; }, 2000);
        // None more than that.
        QTest::qWait(50);
        return m_busReader.stateChanges;
    }

    QDBusConnection m_bridge { QString() };
    QDBusConnection m_reader { QString() };
    BusReader m_busReader;
};

// Opening and closing is told once each way on the accessibility bus, as the expanded state itself, for the path the
// bridge gives the control, with the state the control reports.
TEST_P(ExpandedStateTest, OpeningAndClosingIsToldOnTheAccessibilityBus)
{
    const Expandable &expandable = GetParam();
    std::unique_ptr<QWidget> host = expandable.make();
    host->show();
    QWidget *control = expandable.control(host.get());
    ASSERT_NE(control, nullptr);
    QAccessibleInterface *read = QAccessible::queryAccessibleInterface(control);
    ASSERT_NE(read, nullptr);
    const QString path = QStringLiteral("/org/a11y/atspi/accessible/") + QString::number(QAccessible::uniqueId(read));

    expandable.open(host.get());
    EXPECT_TRUE(read->state().expanded);
    expandable.close(host.get());
    EXPECT_FALSE(read->state().expanded);

    const std::vector<QDBusMessage> &changes = busChanges(2);
    ASSERT_EQ(changes.size(), 2U);
    for (size_t index = 0; index < changes.size(); ++index) {
        SCOPED_TRACE(index);
        const QDBusMessage &change = changes[index];
        EXPECT_EQ(change.path(), path);
        EXPECT_EQ(change.interface(), QStringLiteral("org.a11y.atspi.Event.Object"));
        EXPECT_EQ(change.member(), QStringLiteral("StateChanged"));
        EXPECT_EQ(change.signature(), QStringLiteral("siiv(so)"));
        ASSERT_EQ(change.arguments().size(), 5);
        EXPECT_EQ(change.arguments()[0].toString(), QStringLiteral("expanded"));
        EXPECT_EQ(change.arguments()[1].toInt(), index == 0 ? 1 : 0);
        EXPECT_EQ(change.arguments()[2].toInt(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Expandables, ExpandedStateTest, ::testing::ValuesIn(kExpandables),
    [](const ::testing::TestParamInfo<Expandable> &info) {
        QString name = QString::fromLatin1(info.param.name);
        name.remove(QRegularExpression(QStringLiteral("[^A-Za-z]")));
        return name.toStdString();
    });

} // namespace
} // namespace tallyvane

#include "ExpandedStateTest.moc"
