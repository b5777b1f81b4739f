/*
 * Builds the wizard's welcome page: the orbit on the left, and on the right a column with the
 * title, subtitle, keychain note, network note and buttons. Stretches keep the whole arrangement
 * at the top. Each button click runs one of the Callbacks through run, which skips an empty one.
 * The constructor builds everything that never changes. setInput alone sets the texts that depend
 * on a saved draft and shows Start over only when one exists.
 */
#include "ui/onboarding/WelcomePage.h"

#include "ui/components/ReaderText.h"
#include "ui/onboarding/OnboardingButtons.h"
#include "ui/onboarding/OnboardingOrbit.h"
#include "ui/onboarding/OnboardingViewRules.h"
#include "ui/onboarding/SymbolLabel.h"
#include "ui/theme/ActionText.h"
#include "ui/theme/Labels.h"
#include "ui/theme/Metrics.h"
#include "ui/theme/Palette.h"
#include "ui/theme/ProminentButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tallyvane {

namespace {

// Horizontal gap between the orbit and the text column.
constexpr int kColumnGap = 28;

// Calling an empty std::function throws, so this check lets callers leave any callback unset.
void run(const std::function<void()> &callback)
{
    if (callback)
        callback();
}

} // namespace

WelcomePage::WelcomePage(const Input &input, Callbacks callbacks, QWidget *parent)
    : QWidget(parent)
    , m_callbacks(std::move(callbacks))
    , m_orbit(new OnboardingOrbit(this))
{
    m_orbit->setObjectName(QStringLiteral("orbit"));
    m_title = Labels::plain(QString(), TextStyle::largeTitle, Palette::text(), QFont::Bold, this);
    QFont titleFont = m_title->font();
    // Title font is copied and set to 30 px; only the size differs from the style.
    titleFont.setPixelSize(kTitlePixelSize);
    m_title->setFont(titleFont);
    m_title->setWordWrap(true);
    m_title->setObjectName(QStringLiteral("welcomeTitle"));
    m_subtitle = Labels::plain(QString(), TextStyle::title3, Palette::secondaryText(), std::nullopt, this);
    m_subtitle->setWordWrap(true);
    m_subtitle->setObjectName(QStringLiteral("welcomeSubtitle"));
    auto *keys = new SymbolLabel(SymbolLabel::Input { .symbol = QStringLiteral("lock.shield.fill"),
                                     .text = QStringLiteral("Your keys stay in the system keychain."),
                                     .style = TextStyle::subheadline,
                                     .color = Palette::green(),
                                     .weight = QFont::DemiBold },
        this);
    keys->setObjectName(QStringLiteral("keychainNote"));
    QLabel *network
        = Labels::plain(QStringLiteral("No provider website scraping. No request is made just to discover a limit."),
            TextStyle::caption, Palette::secondaryText(), std::nullopt, this);
    network->setWordWrap(true);
    network->setObjectName(QStringLiteral("networkNote"));

    // Created without text; setInput gives it a title that depends on the draft.
    m_start = new ProminentButton(QString(), this);
    m_start->setObjectName(QStringLiteral("startButton"));
    m_startOver = OnboardingButtons::link(QStringLiteral("Start over"), TextStyle::caption, this);
    m_startOver->setObjectName(QStringLiteral("startOverButton"));
    QPushButton *sample = OnboardingButtons::bordered(QStringLiteral("Try sample workspace"), this);
    sample->setObjectName(QStringLiteral("sampleButton"));
    QPushButton *later = OnboardingButtons::link(QStringLiteral("I\u2019ll do this later"), TextStyle::body, this);
    later->setObjectName(QStringLiteral("laterButton"));
    // Start over is left out, so it stays a caption-sized link among the large buttons.
    for (QPushButton *button : { m_start, sample, later })
        OnboardingButtons::makeLarge(button);
    // The callbacks are read from m_callbacks when the button is clicked, not when it is
    // connected.
    connect(m_start, &QPushButton::clicked, this, [this] { run(m_callbacks.onStart); });
    connect(m_startOver, &QPushButton::clicked, this, [this] { run(m_callbacks.onStartOver); });
    connect(sample, &QPushButton::clicked, this, [this] { run(m_callbacks.onTrySample); });
    connect(later, &QPushButton::clicked, this, [this] { run(m_callbacks.onLater); });

    auto *buttons = new QWidget(this);
    // Reserves at least 190 px for the button column, even when the buttons themselves are
    // narrower.
    buttons->setMinimumWidth(kButtonSlotWidth);
    auto *buttonColumn = new QVBoxLayout(buttons);
    // The top margin adds one panel spacing between the network note and the first button.
    buttonColumn->setContentsMargins(0, Metrics::kPanelSpacing, 0, 0);
    buttonColumn->setSpacing(Metrics::kPanelSpacing);
    // Left alignment keeps each button at its own width instead of stretching it across the
    // column.
    for (QWidget *button : std::initializer_list<QWidget *> { m_start, m_startOver, sample, later })
        buttonColumn->addWidget(button, 0, Qt::AlignLeft);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(Metrics::kStackSpacing);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    texts->addWidget(keys);
    texts->addWidget(network);
    texts->addWidget(buttons, 0, Qt::AlignLeft);
    // When the orbit makes the row taller than the texts, the spare height goes below the buttons.
    texts->addStretch(1);

    auto *row = new QHBoxLayout;
    row->setSpacing(kColumnGap);
    row->addWidget(m_orbit, 0, Qt::AlignTop);
    row->addLayout(texts, 1);
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, Metrics::kStackSpacing, 0, 0);
    page->addLayout(row);
    // Holds the row at the top when the page is taller than its content.
    page->addStretch(1);
    setInput(input);
}

void WelcomePage::setInput(const Input &input)
{
    m_title->setText(OnboardingViewRules::welcomeTitle(input.hasSavedDraft));
    m_subtitle->setText(OnboardingViewRules::welcomeSubtitle(input.hasSavedDraft));
    const QString start = OnboardingViewRules::startTitle(input.hasSavedDraft);
    // The button shows the escaped form of the title, while the reader name gets the plain title.
    m_start->setText(ActionText::escaped(start));
    ReaderText::setName(m_start, start);
    // Start over offers to drop the draft, so it appears only when a draft exists.
    m_startOver->setVisible(input.hasSavedDraft);
}

} // namespace tallyvane
