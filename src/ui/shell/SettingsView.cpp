/*
 * Builds the fixed-size settings form: a scroll area holding four titled sections of toggles, an
 * interval picker, value rows, notes and a link, each named for lookup. The three toggles and the
 * picker write each user change into the cached Input, then report it through the matching
 * callback. setInput pushes a whole Input into the widgets while m_updating is raised, so those
 * programmatic changes report nothing back. The constructor ends by applying the held Input, so
 * the widgets start in step with it.
 */
#include "ui/shell/SettingsView.h"

#include "domain/RefreshInterval.h"
#include "ui/components/FocusScroll.h"
#include "ui/components/LabelledComboBox.h"
#include "ui/components/LinkLabel.h"
#include "ui/theme/Labels.h"
#include "ui/theme/Metrics.h"
#include "ui/theme/Palette.h"
#include "ui/theme/RoundedBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tallyvane {

// The domain is shown in the link's title; the URL is what activating the link opens.
const QString SettingsView::kMakerDomain = QStringLiteral("brindlecote.example");
const QUrl SettingsView::kMakerUrl = QUrl(QStringLiteral("https://brindlecote.example"));

namespace {

// The form's spacing is tighter than a card's elsewhere, so every section, the About one included, shows in the
// window's fixed height without scrolling.
constexpr int kFormMarginV = 8;
constexpr int kTitleGap = 4;
constexpr int kSectionGap = 6;
// Vertical padding inside each section card, above its first row and below its last; the
// horizontal padding is the shared panel padding.
constexpr int kSectionPaddingV = 6;
constexpr int kRowGap = 4;

// One titled group of the form: the title above a card that holds the rows.
QVBoxLayout *addSection(QVBoxLayout *form, const QString &title, const QString &name)
{
    // The heading and the card get related names, such as "aboutSectionTitle" and "aboutSection",
    // so either can be found by name.
    auto *heading = Labels::plain(title, TextStyle::headline, Palette::secondaryText());
    heading->setObjectName(name + QStringLiteral("Title"));
    form->addWidget(heading);
    auto *card = new RoundedBox(RoundedBox::material(Metrics::kTileRadius));
    card->setObjectName(name);
    auto *rows = new QVBoxLayout(card);
    rows->setContentsMargins(Metrics::kPanelPadding, kSectionPaddingV, Metrics::kPanelPadding, kSectionPaddingV);
    rows->setSpacing(kRowGap);
    form->addWidget(card);
    return rows;
}

void addNote(QVBoxLayout *rows, const QString &text, const QString &name)
{
    auto *note = Labels::plain(text, TextStyle::caption, Palette::secondaryText());
    note->setObjectName(name);
    // Wrapping breaks long notes into lines within the form's width instead of widening the row.
    note->setWordWrap(true);
    rows->addWidget(note);
}

// A label with its value on the same line, the value at the far end.
QWidget *valueRow(const QString &label, const QString &value, const QString &name)
{
    auto *row = new QWidget;
    row->setObjectName(name);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Metrics::kStackSpacing);
    auto *labelText = Labels::plain(label, TextStyle::body, Palette::text());
    labelText->setObjectName(QStringLiteral("label"));
    auto *valueText = Labels::plain(value, TextStyle::body, Palette::secondaryText());
    valueText->setObjectName(QStringLiteral("value"));
    valueText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(labelText);
    layout->addStretch(1);
    layout->addWidget(valueText);
    return row;
}

QCheckBox *toggle(const QString &text, const QString &name)
{
    auto *box = new QCheckBox(text);
    box->setObjectName(name);
    Typography::apply(box, TextStyle::body);
    return box;
}

} // namespace

// The toggles are built in the initializer list with their object names, so the body only has to
// place and connect them.
SettingsView::SettingsView(Callbacks callbacks, QWidget *parent)
    : QWidget(parent)
    , m_callbacks(std::move(callbacks))
    , m_useSampleData(toggle(tr("Use sample data for new accounts"), QStringLiteral("useSampleDataToggle")))
    , m_autoRefresh(toggle(tr("Smart refresh accounts automatically"), QStringLiteral("autoRefreshToggle")))
    , m_intervalRow(new QWidget)
    , m_interval(new LabelledComboBox)
    , m_notifications(toggle(tr("Notify when a limit needs action"), QStringLiteral("notificationsToggle")))
{
    setObjectName(QStringLiteral("settingsView"));
    // The size never follows the content; the tight spacing constants above are what fit every
    // section inside it.
    setFixedSize(kFormWidth, kFormHeight);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // Being resizable, the content takes the viewport's width, and with the horizontal bar off,
    // rows stretch or wrap instead of scrolling sideways.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Not a stop of its own: the window opens on its first control, and Tab goes from control to control, each
    // scrolled into view.
    scroll->setFocusPolicy(Qt::NoFocus);
    FocusScroll::follow(scroll);
    outer->addWidget(scroll);

    auto *content = new QWidget;
    auto *form = new QVBoxLayout(content);
    form->setContentsMargins(Metrics::kCardPadding, kFormMarginV, Metrics::kCardPadding, kFormMarginV);
    form->setSpacing(kTitleGap);
    // The scroll area takes ownership of the content widget, which already carries the form
    // layout.
    scroll->setWidget(content);

    QVBoxLayout *demo = addSection(form, tr("Demo and privacy"), QStringLiteral("demoAndPrivacySection"));
    demo->addWidget(m_useSampleData);
    addNote(demo,
        tr("Sample data never contacts a provider. Credentials are stored in the system keychain; the local store "
           "keeps "
           "only non-secret account metadata and snapshots."),
        QStringLiteral("privacyNote"));

    // A fixed spacer adds extra room before each later section, beyond the layout's title-to-card
    // spacing.
    form->addSpacing(kSectionGap);
    QVBoxLayout *refresh = addSection(form, tr("Operator refresh"), QStringLiteral("operatorRefreshSection"));
    refresh->addWidget(m_autoRefresh);
    m_intervalRow->setObjectName(QStringLiteral("refreshIntervalRow"));
    auto *intervalLayout = new QHBoxLayout(m_intervalRow);
    intervalLayout->setContentsMargins(0, 0, 0, 0);
    auto *intervalLabel = Labels::plain(tr("Refresh interval"), TextStyle::body, Palette::text());
    intervalLabel->setBuddy(m_interval);
    m_interval->setObjectName(QStringLiteral("refreshIntervalPicker"));
    // Announced by what it sets, with the chosen interval as its value.
    m_interval->setAccessibleName(tr("Refresh interval"));
    // Each entry keeps its minute count as item data; the activated handler reads it back instead
    // of mapping the row itself.
    for (const RefreshInterval::Choice &choice : RefreshInterval::choices())
        m_interval->addItem(choice.title, choice.minutes);
    intervalLayout->addWidget(intervalLabel);
    intervalLayout->addStretch(1);
    intervalLayout->addWidget(m_interval);
    // The row shows only while automatic refresh is on; setInput and the toggled connection below
    // keep its visibility in step.
    refresh->addWidget(m_intervalRow);
    addNote(refresh,
        tr("Smart refresh keeps the last good snapshot during outages, respects provider errors, and surfaces "
           "re-authentication when a credential is rejected. Only official API connections make network "
           "requests; mock and manual accounts refresh locally."),
        QStringLiteral("refreshNote"));
    refresh->addWidget(m_notifications);
    addNote(refresh,
        tr("Notifications are opt-in and fire once when a refreshed account crosses into Action needed. They "
           "require the desktop's notification service and work while the tracker is running."),
        QStringLiteral("notificationsNote"));

    form->addSpacing(kSectionGap);
    QVBoxLayout *support = addSection(form, tr("Provider support"), QStringLiteral("providerSupportSection"));
    const QString referenceOnly = tr("Manual / reference page only");
    support->addWidget(valueRow(
        tr("OpenAI Platform"), tr("Official API key · usage, limits, and costs"), QStringLiteral("supportRow.openai")));
    support->addWidget(
        valueRow(tr("Claude consumer subscriptions"), referenceOnly, QStringLiteral("supportRow.anthropic")));
    support->addWidget(valueRow(tr("xAI / Grok"), referenceOnly, QStringLiteral("supportRow.xai")));
    support->addWidget(valueRow(tr("Google Gemini"), referenceOnly, QStringLiteral("supportRow.gemini")));
    addNote(support,
        tr("The app does not scrape provider websites, reuse browser cookies, or copy session tokens. "
           "Unsupported fields are shown as unavailable, never as zero."),
        QStringLiteral("scrapingNote"));
    addNote(support,
        tr("OpenAI usage and costs require an organization Admin API key; use a dedicated key, limit its scope "
           "where possible, and rotate it if it was ever exposed."),
        QStringLiteral("adminKeyNote"));

    form->addSpacing(kSectionGap);
    QVBoxLayout *about = addSection(form, tr("About"), QStringLiteral("aboutSection"));
    // The product and company names skip tr, so they read the same in every language.
    about->addWidget(valueRow(tr("Product"), QStringLiteral("Tallyvane"), QStringLiteral("productRow")));
    about->addWidget(valueRow(tr("Company"), QStringLiteral("Brindlecote"), QStringLiteral("companyRow")));
    // The domain is substituted through %1, so a translation cannot alter it.
    auto *link = new LinkLabel(tr("Visit %1").arg(kMakerDomain));
    link->setObjectName(QStringLiteral("makerLink"));
    // Only as wide as its title, so the empty rest of the row is not a link.
    about->addWidget(link, 0, Qt::AlignLeft);
    addNote(about, tr("A Brindlecote product for calm, local-first monitoring across independent AI subscriptions."),
        QStringLiteral("aboutNote"));
    form->addStretch(1);

    // Pointers to members let all three toggles share one handler, each writing its own Input
    // field and calling its own callback.
    bindToggle(m_useSampleData, &Input::useSampleDataByDefault, &Callbacks::onUseSampleDataByDefaultChanged);
    bindToggle(m_autoRefresh, &Input::autoRefreshEnabled, &Callbacks::onAutoRefreshEnabledChanged);
    bindToggle(
        m_notifications, &Input::thresholdNotificationsEnabled, &Callbacks::onThresholdNotificationsEnabledChanged);
    // This runs even while m_updating is raised, so a box flipped by setInput also shows or hides
    // the row.
    connect(m_autoRefresh, &QCheckBox::toggled, m_intervalRow, &QWidget::setVisible);
    // activated fires only on a user's choice, not on setCurrentIndex. Picking the interval
    // already held, such as 30 when autoRefreshMinutes is 30, changes nothing and calls nothing.
    connect(m_interval, &QComboBox::activated, this, [this](int index) {
        const int minutes = m_interval->itemData(index).toInt();
        if (m_updating || minutes == m_input.autoRefreshMinutes)
            return;
        m_input.autoRefreshMinutes = minutes;
        // An unset callback is skipped, so the view works with any subset of Callbacks filled in.
        if (m_callbacks.onAutoRefreshMinutesChanged)
            m_callbacks.onAutoRefreshMinutesChanged(minutes);
    });
    // The view never opens the address itself; with no callback set, activating the link does
    // nothing.
    connect(link, &LinkLabel::activated, this, [this] {
        if (m_callbacks.onOpenUrl)
            m_callbacks.onOpenUrl(kMakerUrl);
    });

    setInput(m_input);
}

// Connects a toggle so that a user change is written into m_input through the field pointer, and
// then the callback member is called if set. Changes made while setInput holds m_updating are
// ignored.
void SettingsView::bindToggle(QCheckBox *toggle, bool Input::*field, std::function<void(bool)> Callbacks::*callback)
{
    connect(toggle, &QCheckBox::toggled, this, [this, field, callback](bool on) {
        if (m_updating)
            return;
        m_input.*field = on;
        if (m_callbacks.*callback)
            (m_callbacks.*callback)(on);
    });
}

void SettingsView::setInput(const Input &input)
{
    // Raised so the toggle handlers skip the changes below; setChecked emits toggled only when a
    // box actually changes state.
    m_updating = true;
    m_input = input;
    m_useSampleData->setChecked(input.useSampleDataByDefault);
    m_autoRefresh->setChecked(input.autoRefreshEnabled);
    // Also set directly, because toggled does not fire when the box already has the wanted state.
    m_intervalRow->setVisible(input.autoRefreshEnabled);
    // If the lookup yields -1, the combo box is left with no current entry.
    m_interval->setCurrentIndex(RefreshInterval::index(input.autoRefreshMinutes));
    m_notifications->setChecked(input.thresholdNotificationsEnabled);
    // Lowered only after every widget is set, so none of the changes above reach the callbacks.
    m_updating = false;
}

} // namespace tallyvane
