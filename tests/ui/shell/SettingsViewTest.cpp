/*
 * Drives a real SettingsWindow over an INI-backed UserSettings in a temporary folder and checks
 * what it shows and writes. A fresh store should show defaults and stay empty until a toggle is
 * clicked. Toggles and the interval picker write their keys, and values written straight to the
 * settings show up in the open window. The tests also cover the fixed texts and section order, the
 * maker link, which passes its URL to a callback instead of opening it, the fixed window size and
 * its closing keys, focus on opening, accessible names, and scrolling the focused control into
 * view.
 */
#include "ui/shell/SettingsView.h"
#include "ui/shell/SettingsWindow.h"

#include "platform/UserSettings.h"
#include "ui/UiTestSupport.h"
#include "ui/components/LinkLabel.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace tallyvane {
namespace {

// Members are built in declaration order: the directory first, then the settings file inside it,
// then the URL list, and the window last. The window needs both the settings and the list when it
// is constructed.
class SettingsWindowTest : public ::testing::Test {
protected:
    SettingsWindowTest()
        : settings(directory.filePath(QStringLiteral("settings.ini")))
        , window(settings, [this](const QUrl &url) { openedUrls.push_back(url); })
    {
    }

    // Finds a descendant of the window by object name. A missing name is reported as a failure,
    // but the null is still returned.
    template <typename T> T *child(const char *name) const
    {
        T *found = window.findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Uses isHidden, not isVisible, so the row's state can be read before the window is shown.
    bool intervalShown() const { return !child<QWidget>("refreshIntervalRow")->isHidden(); }

    QTemporaryDir directory;
    UserSettings settings;
    std::vector<QUrl> openedUrls;
    SettingsWindow window;
};

TEST_F(SettingsWindowTest, FreshInstallationShowsTheDefaultsAndWritesNothing)
{
    EXPECT_TRUE(child<QCheckBox>("useSampleDataToggle")->isChecked());
    EXPECT_FALSE(child<QCheckBox>("autoRefreshToggle")->isChecked());
    EXPECT_FALSE(intervalShown());
    EXPECT_FALSE(child<QCheckBox>("notificationsToggle")->isChecked());
    // Reading defaults must not store them: none of the four keys exists before the user changes
    // something.
    for (const QString &key : { UserSettings::kUseSampleDataByDefault, UserSettings::kAutoRefreshEnabled,
             UserSettings::kAutoRefreshMinutes, UserSettings::kThresholdNotificationsEnabled })
        EXPECT_FALSE(settings.contains(key)) << key.toStdString();

    // Turning auto refresh on reveals the interval row. The row picks 30 minutes, and the key is
    // written on the click.
    child<QCheckBox>("autoRefreshToggle")->click();
    EXPECT_TRUE(intervalShown());
    EXPECT_EQ(child<QComboBox>("refreshIntervalPicker")->currentText(), QStringLiteral("Every 30 minutes"));
    EXPECT_EQ(settings.boolValue(UserSettings::kAutoRefreshEnabled), true);
}

TEST_F(SettingsWindowTest, IntervalPickerFollowsTheToggleAndKeepsTheStoredInterval)
{
    child<QCheckBox>("autoRefreshToggle")->click();
    auto *picker = child<QComboBox>("refreshIntervalPicker");
    QStringList titles;
    for (int index = 0; index < picker->count(); ++index)
        titles << picker->itemText(index);
    EXPECT_EQ(titles,
        (QStringList {
            QStringLiteral("Every 15 minutes"), QStringLiteral("Every 30 minutes"), QStringLiteral("Every hour") }));

    // setCurrentIndex does not emit activated, which Qt sends only for a user's choice, so the
    // test emits it to act as the user. Going by the listed titles, index 0 is 15, 1 is 30 and 2
    // is 60 minutes.
    picker->setCurrentIndex(2);
    emit picker->activated(2);
    EXPECT_EQ(settings.intValue(UserSettings::kAutoRefreshMinutes), 60);

    // Turning auto refresh off hides the interval but keeps the stored 60. Turning it back on
    // shows "Every hour" again.
    child<QCheckBox>("autoRefreshToggle")->click();
    EXPECT_FALSE(intervalShown());
    EXPECT_EQ(settings.intValue(UserSettings::kAutoRefreshMinutes), 60);
    child<QCheckBox>("autoRefreshToggle")->click();
    EXPECT_TRUE(intervalShown());
    EXPECT_EQ(picker->currentText(), QStringLiteral("Every hour"));
}

TEST_F(SettingsWindowTest, TogglesWriteTheirKeysAndOutsideChangesShowHere)
{
    child<QCheckBox>("useSampleDataToggle")->click();
    child<QCheckBox>("notificationsToggle")->click();
    EXPECT_EQ(settings.boolValue(UserSettings::kUseSampleDataByDefault), false);
    EXPECT_EQ(settings.boolValue(UserSettings::kThresholdNotificationsEnabled), true);

    // These writes go straight to the settings object, and the already open window is expected to
    // follow them.
    settings.setAutoRefreshEnabled(true);
    settings.setAutoRefreshMinutes(15);
    EXPECT_TRUE(child<QCheckBox>("autoRefreshToggle")->isChecked());
    EXPECT_EQ(child<QComboBox>("refreshIntervalPicker")->currentText(), QStringLiteral("Every 15 minutes"));

    // A value no choice stands for is shown as no choice, and left as stored.
    settings.setAutoRefreshMinutes(45);
    // 45 matches none of 15, 30 or 60, so the picker selects nothing rather than rewriting the
    // stored value.
    EXPECT_EQ(child<QComboBox>("refreshIntervalPicker")->currentIndex(), -1);
    EXPECT_EQ(settings.intValue(UserSettings::kAutoRefreshMinutes), 45);
}

TEST_F(SettingsWindowTest, FixedTextsAndTheMakerLink)
{
    struct TextCase {
        const char *name;
        QString text;
    };
    const std::vector<TextCase> cases {
        { "demoAndPrivacySectionTitle", QStringLiteral("Demo and privacy") },
        { "operatorRefreshSectionTitle", QStringLiteral("Operator refresh") },
        { "providerSupportSectionTitle", QStringLiteral("Provider support") },
        { "aboutSectionTitle", QStringLiteral("About") },
        { "privacyNote",
            QStringLiteral(
                "Sample data never contacts a provider. Credentials are stored in the system keychain; the local store "
                "keeps only non-secret account metadata and snapshots.") },
        { "notificationsNote",
            QStringLiteral("Notifications are opt-in and fire once when a refreshed account crosses into Action "
                           "needed. They require the desktop's notification service and work while the tracker is "
                           "running.") },
        { "refreshNote",
            QStringLiteral("Smart refresh keeps the last good snapshot during outages, respects provider errors, and "
                           "surfaces re-authentication when a credential is rejected. Only official API connections "
                           "make network requests; mock and manual accounts refresh locally.") },
        { "scrapingNote",
            QStringLiteral("The app does not scrape provider websites, reuse browser cookies, or copy session tokens. "
                           "Unsupported fields are shown as unavailable, never as zero.") },
        { "adminKeyNote",
            QStringLiteral("OpenAI usage and costs require an organization Admin API key; use a dedicated key, limit "
                           "its scope where possible, and rotate it if it was ever exposed.") },
        { "aboutNote",
            QStringLiteral("A Brindlecote product for calm, local-first monitoring across independent AI "
                           "subscriptions.") },
    };
    for (const TextCase &textCase : cases) {
        auto *label = child<QLabel>(textCase.name);
        EXPECT_EQ(label->text(), textCase.text) << textCase.name;
        // Plain text format keeps the label from reading its text as rich text.
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << textCase.name;
    }

    const std::vector<TextCase> toggles {
        { "useSampleDataToggle", QStringLiteral("Use sample data for new accounts") },
        { "autoRefreshToggle", QStringLiteral("Smart refresh accounts automatically") },
        { "notificationsToggle", QStringLiteral("Notify when a limit needs action") },
    };
    for (const TextCase &toggleCase : toggles)
        EXPECT_EQ(child<QCheckBox>(toggleCase.name)->text(), toggleCase.text) << toggleCase.name;
    // The interval row's caption is its first QLabel child.
    EXPECT_EQ(child<QWidget>("refreshIntervalRow")->findChild<QLabel *>()->text(), QStringLiteral("Refresh interval"));

    const std::vector<std::tuple<const char *, QString, QString>> rows {
        { "supportRow.openai", QStringLiteral("OpenAI Platform"),
            QStringLiteral("Official API key · usage, limits, and costs") },
        { "supportRow.anthropic", QStringLiteral("Claude consumer subscriptions"),
            QStringLiteral("Manual / reference page only") },
        { "supportRow.xai", QStringLiteral("xAI / Grok"), QStringLiteral("Manual / reference page only") },
        { "supportRow.gemini", QStringLiteral("Google Gemini"), QStringLiteral("Manual / reference page only") },
        { "productRow", QStringLiteral("Product"), QStringLiteral("Tallyvane") },
        { "companyRow", QStringLiteral("Company"), QStringLiteral("Brindlecote") },
    };
    // Each row is a widget with two child labels, named "label" and "value".
    for (const auto &[name, label, value] : rows) {
        auto *row = child<QWidget>(name);
        EXPECT_EQ(row->findChild<QLabel *>(QStringLiteral("label"))->text(), label) << name;
        EXPECT_EQ(row->findChild<QLabel *>(QStringLiteral("value"))->text(), value) << name;
    }

    // The maker's link goes to a reserved example domain, and is a link, not a button.
    auto *link = child<LinkLabel>("makerLink");
    EXPECT_EQ(link->text(), QStringLiteral("Visit brindlecote.example"));
    // It is read as a link and shows a pointing hand. No QPushButton carries its name, and one
    // click passes exactly one URL to the callback.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(link)->role(), QAccessible::Link);
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(window.findChild<QPushButton *>(QStringLiteral("makerLink")), nullptr);
    QTest::mouseClick(link, Qt::LeftButton);
    EXPECT_EQ(openedUrls, std::vector<QUrl> { QUrl(QStringLiteral("https://brindlecote.example")) });
    // The URL's host must equal the declared domain, and that domain must end in ".example".
    EXPECT_EQ(SettingsView::kMakerUrl.host(), SettingsView::kMakerDomain);
    EXPECT_TRUE(SettingsView::kMakerDomain.endsWith(QStringLiteral(".example")));
    // The form view keeps the fixed width and height constants.
    EXPECT_EQ(window.view()->size(), QSize(SettingsView::kFormWidth, SettingsView::kFormHeight));
}

TEST_F(SettingsWindowTest, EverySectionShowsInTheFixedWindowWithAutomaticRefreshOn)
{
    // The tallest the form gets: the interval row shown.
    settings.setAutoRefreshEnabled(true);
    window.show();
    QApplication::processEvents();
    auto *scroll = window.findChild<QScrollArea *>();
    ASSERT_NE(scroll, nullptr);
    for (const char *name : { "demoAndPrivacySection", "operatorRefreshSection", "providerSupportSection",
             "aboutSection", "aboutNote", "makerLink" }) {
        const QWidget *section = child<QWidget>(name);
        // Maps each section's top-left corner into viewport coordinates and keeps the section's
        // size, so containment means it is fully visible without scrolling.
        const QRect inViewport(section->mapTo(scroll->viewport(), QPoint(0, 0)), section->size());
        EXPECT_TRUE(scroll->viewport()->rect().contains(inViewport))
            << name << " lies at " << inViewport.y() << ".." << inViewport.bottom() << " of "
            << scroll->viewport()->height();
    }
    // A maximum of 0 means the scroll bar has no range at all.
    EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0) << "nothing below the fold";
    EXPECT_EQ(window.view()->size(), QSize(SettingsView::kFormWidth, SettingsView::kFormHeight));
}

TEST_F(SettingsWindowTest, FixedSizeWindowClosesWithEscapeOrCtrlWAndOffersNoMaximize)
{
    // The window offers close but not maximize, and a minimum size equal to its maximum size
    // leaves nothing to resize.
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window.windowFlags() & Qt::WindowCloseButtonHint);
    for (const QKeySequence &key : { QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W) }) {
        // Each pass reopens the window, because the key from the pass before closed it.
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        EXPECT_EQ(window.minimumSize(), window.maximumSize()) << "one size, nothing to resize";
        child<QCheckBox>("useSampleDataToggle")->setFocus();
        // The sequence goes to the focused toggle, as a real keystroke would, so the shortcut has
        // to reach the window from a child.
        QTest::keySequence(QApplication::focusWidget(), key);
        EXPECT_FALSE(window.isVisible()) << key.toString().toStdString();
    }
}

// Opened by its shortcut or the menu, the window shows where the keyboard is at once, not only after a Tab: the
// style draws a check box's focus ring only in a window whose focus has moved by the keyboard.
TEST_F(SettingsWindowTest, OpensWithTheFocusRingOnItsFirstControl)
{
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto *first = child<QCheckBox>("useSampleDataToggle");
    // Focus is already on the first toggle without any Tab.
    ASSERT_EQ(QApplication::focusWidget(), first);
    QStyleOptionButton option;
    option.initFrom(first);
    // initFrom adds State_KeyboardFocusChange only when the toggle's window has the
    // WA_KeyboardFocusChange attribute, so this shows the window set it on opening.
    EXPECT_TRUE(option.state & QStyle::State_HasFocus);
    EXPECT_TRUE(option.state & QStyle::State_KeyboardFocusChange);
    // And the ring is drawn: the toggle looks different without it.
    const QImage withRing = first->grab().toImage();
    // Clearing the attribute must change the grabbed pixels; otherwise no ring was being drawn.
    window.setAttribute(Qt::WA_KeyboardFocusChange, false);
    EXPECT_NE(first->grab().toImage(), withRing);
}

// A reader is told of a window named Settings, not of an unnamed filler.
TEST_F(SettingsWindowTest, OpensOnItsFirstControlAndEveryTabStopHasAName)
{
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QWidget *first = QApplication::focusWidget();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(qobject_cast<QAbstractButton *>(first), nullptr)
        << first->metaObject()->className() << " " << first->objectName().toStdString();
    // The focused widget must be the first QCheckBox in child order.
    EXPECT_EQ(first, window.findChildren<QCheckBox *>().value(0)) << "the first toggle";
    int stops = 0;
    // Walks the whole focus chain from the widget after the window until it comes back to the
    // window. It counts only widgets that take Tab focus, are visible within the window and are
    // enabled.
    for (QWidget *widget = window.nextInFocusChain(); widget != &window; widget = widget->nextInFocusChain()) {
        if (!(widget->focusPolicy() & Qt::TabFocus) || !widget->isVisibleTo(&window) || !widget->isEnabled())
            continue;
        ++stops;
        EXPECT_FALSE(QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name).isEmpty())
            << widget->metaObject()->className() << " " << widget->objectName().toStdString();
    }
    // Requires at least three tab stops, so an empty walk cannot pass.
    EXPECT_GE(stops, 3);
}

TEST_F(SettingsWindowTest, IsAnnouncedAsAWindow)
{
    QAccessibleInterface *read = QAccessible::queryAccessibleInterface(&window);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->role(), QAccessible::Window);
    EXPECT_EQ(read->text(QAccessible::Name), QStringLiteral("Settings"));
}

TEST_F(SettingsWindowTest, EscapeOnTheOpenIntervalPopupClosesOnlyThePopup)
{
    settings.setAutoRefreshEnabled(true);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto *picker = child<QComboBox>("refreshIntervalPicker");
    picker->setFocus(Qt::TabFocusReason);
    picker->showPopup();
    // The combo box's list opens in a window of its own, so the test waits on that window's
    // visibility.
    QWidget *popup = picker->view()->window();
    ASSERT_TRUE(QTest::qWaitFor([popup] { return popup->isVisible(); }));
    // Escape goes to whatever holds focus while the popup is open, and it must close only the
    // popup.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([popup] { return !popup->isVisible(); }));
    QApplication::processEvents();
    EXPECT_TRUE(window.isVisible()) << "the settings stay open";

    // With the pop-up closed, Escape closes the window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // With the popup closed, Escape sent to the picker must reach the window and close it.
    picker->setFocus(Qt::PopupFocusReason);
    QTest::keyClick(picker, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(SettingsWindowTest, IntervalPickerIsAnnouncedByItsLabel)
{
    settings.setAutoRefreshEnabled(true);
    // The accessible name comes from the row's label, and the value is the current choice's text.
    QAccessibleInterface *picker = QAccessible::queryAccessibleInterface(child<QComboBox>("refreshIntervalPicker"));
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->text(QAccessible::Name), QStringLiteral("Refresh interval"));
    EXPECT_EQ(picker->text(QAccessible::Value), QStringLiteral("Every 30 minutes"));
}

TEST_F(SettingsWindowTest, IntervalPickerIsReadWithEachNewChoice)
{
    settings.setAutoRefreshEnabled(true);
    auto *picker = child<QComboBox>("refreshIntervalPicker");
    // Checks the picker's name and value three times: after the initial state, after a user's
    // choice, and after a direct settings write.
    test::expectPickerReads(picker, QStringLiteral("Refresh interval"), QStringLiteral("Every 30 minutes"));
    picker->setCurrentIndex(2);
    emit picker->activated(2);
    test::expectPickerReads(picker, QStringLiteral("Refresh interval"), QStringLiteral("Every hour"));
    settings.setAutoRefreshMinutes(15);
    test::expectPickerReads(picker, QStringLiteral("Refresh interval"), QStringLiteral("Every 15 minutes"));
}

// Where the form outgrows its view (larger text than the window was made for), the control the focus goes to is
// scrolled into view.
TEST_F(SettingsWindowTest, TheFocusedControlIsScrolledIntoViewWhenTheFormScrolls)
{
    settings.setAutoRefreshEnabled(true);
    auto *scroll = window.findChild<QScrollArea *>();
    ASSERT_NE(scroll, nullptr);
    // At a height of 160 the form is taller than its view, so moving focus has to scroll.
    scroll->setFixedHeight(160);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    test::expectFocusScrolledIntoView(scroll);
}

TEST_F(SettingsWindowTest, EveryControlHasAName)
{
    settings.setAutoRefreshEnabled(true);
    window.show();
    // Both helpers must return empty lists; the joined text is shown if they do not.
    EXPECT_EQ(test::unnamedControls(&window), QStringList());
    EXPECT_EQ(test::controlsDescribedByTheirName(&window).join(u'|').toStdString(), "");
}

// The position of a named child in its parent's layout.
int layoutIndex(const QWidget *parent, const QWidget *child)
{
    // Gives -1 when the parent or child is null or the parent has no layout, so the order checks
    // fail instead of crashing.
    return parent && parent->layout() && child ? parent->layout()->indexOf(child) : -1;
}

TEST_F(SettingsWindowTest, SectionsAndTheirRowsKeepTheirOrder)
{
    struct SectionCase {
        const char *name;
        std::vector<const char *> rows;
    };
    const std::vector<SectionCase> sections {
        { "demoAndPrivacySection", { "useSampleDataToggle", "privacyNote" } },
        { "operatorRefreshSection",
            { "autoRefreshToggle", "refreshIntervalRow", "refreshNote", "notificationsToggle", "notificationsNote" } },
        { "providerSupportSection",
            { "supportRow.openai", "supportRow.anthropic", "supportRow.xai", "supportRow.gemini", "scrapingNote",
                "adminKeyNote" } },
        { "aboutSection", { "productRow", "companyRow", "makerLink", "aboutNote" } },
    };
    int previousSection = -1;
    for (const SectionCase &section : sections) {
        auto *card = child<QWidget>(section.name);
        auto *title = child<QWidget>((std::string(section.name) + "Title").c_str());
        ASSERT_NE(card, nullptr);
        // Each section's title sits right above its card, after the section before it.
        const int titleIndex = layoutIndex(card->parentWidget(), title);
        EXPECT_GT(titleIndex, previousSection) << section.name;
        EXPECT_EQ(layoutIndex(card->parentWidget(), card), titleIndex + 1) << section.name;
        previousSection = titleIndex + 1;

        int previousRow = -1;
        for (const char *row : section.rows) {
            const int index = layoutIndex(card, child<QWidget>(row));
            // Rows must fill the card's layout in order from 0. A missing row gives -1 and fails.
            EXPECT_EQ(index, previousRow + 1) << section.name << " " << row;
            previousRow = index;
        }
        // Comparing the count catches extra items placed after the listed rows.
        EXPECT_EQ(card->layout()->count(), static_cast<int>(section.rows.size())) << section.name;
    }
}

} // namespace
} // namespace tallyvane
