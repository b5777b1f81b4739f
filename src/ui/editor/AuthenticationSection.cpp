/*
 * Builds the authentication card and routes its clicks and edits to the Callbacks given at
 * construction. setInput alone decides text and visibility: it takes both tiles' content from
 * EditorRules and shows only the panel that matches the form's connection mode. Buttons call their
 * callbacks through run, which skips unset ones, and edits reach onEdit as EditorFormChange
 * functions. The section also remembers which key a test result belongs to, so the test button's
 * description carries that result only while the key is unchanged.
 */
#include "ui/editor/AuthenticationSection.h"

#include "domain/ProviderAuthentication.h"
#include "ui/components/BusyFocus.h"
#include "ui/components/ReaderText.h"
#include "ui/components/SecretField.h"
#include "ui/components/ShownFocus.h"
#include "ui/editor/EditorRules.h"
#include "ui/editor/EditorTile.h"
#include "ui/theme/Labels.h"
#include "ui/theme/Metrics.h"
#include "ui/theme/Palette.h"
#include "ui/theme/ProminentButton.h"
#include "ui/theme/RoundedBox.h"
#include "ui/theme/SymbolView.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tallyvane {

namespace {

constexpr qreal kCardRadius = 16;
constexpr qreal kPanelRadius = 14;
// The provider panel is washed with the accent colour more strongly than the key panel is with the
// text colour.
constexpr qreal kProviderPanelOpacity = 0.09;
constexpr qreal kKeyPanelOpacity = 0.05;
constexpr int kPanelPadding = 12;
constexpr int kSymbolSize = 20;

// A default-styled button with body text, used for the secondary actions.
QPushButton *plainButton(const QString &text, const QString &objectName)
{
    auto *button = new QPushButton(text);
    button->setObjectName(objectName);
    Typography::apply(button, TextStyle::body);
    return button;
}

} // namespace

AuthenticationSection::AuthenticationSection(Callbacks callbacks, QWidget *parent)
    : QWidget(parent)
    , m_callbacks(std::move(callbacks))
{
    setObjectName(QStringLiteral("authenticationSection"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *card = new RoundedBox(RoundedBox::material(kCardRadius));
    card->setObjectName(QStringLiteral("authenticationCard"));
    outer->addWidget(card);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(
        Metrics::kCardPadding, Metrics::kCardPadding, Metrics::kCardPadding, Metrics::kCardPadding);
    column->setSpacing(Metrics::kLineSpacing);

    auto *heading = Labels::plain(QStringLiteral("Authentication"), TextStyle::headline, Palette::text());
    heading->setObjectName(QStringLiteral("authenticationHeading"));
    column->addWidget(heading);
    column->addWidget(EditorWidgets::note(
        QStringLiteral("Open the provider account page for reference, or choose Manual tracking. This build never "
                       "imports browser credentials or claims a live connection from a website visit."),
        QStringLiteral("authenticationExplanation")));

    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(Metrics::kLineSpacing);
    // Both tiles start as unselected placeholders; setInput gives them their real provider, texts
    // and selection.
    m_pageTile = new EditorTile({ AIProvider::openAI, QStringLiteral(" "), QStringLiteral(" "), false },
        [this] { run(m_callbacks.onOpenProviderPage); });
    m_pageTile->setObjectName(QStringLiteral("providerPageTile"));
    m_secondTile = new EditorTile({ AIProvider::openAI, QStringLiteral(" "), QStringLiteral(" "), false },
        [this] { run(m_callbacks.onChooseSecondTile); });
    m_secondTile->setObjectName(QStringLiteral("secondAuthTile"));
    tiles->addWidget(m_pageTile, 1);
    tiles->addWidget(m_secondTile, 1);
    column->addLayout(tiles);

    column->addWidget(buildProviderPanel());
    column->addWidget(buildKeyPanel());

    m_testMessage = EditorWidgets::note(QString(), QStringLiteral("testMessage"));
    column->addWidget(m_testMessage);

    m_sampleToggle = new QCheckBox(QStringLiteral("Use safe sample data"));
    m_sampleToggle->setObjectName(QStringLiteral("sampleDataToggle"));
    Typography::apply(m_sampleToggle, TextStyle::body);
    column->addWidget(m_sampleToggle);
    m_sampleNote
        = EditorWidgets::note(QStringLiteral("Sample data is local and clearly labeled. It never contacts a provider."),
            QStringLiteral("sampleDataNote"));
    column->addWidget(m_sampleNote);
    // The m_updating check keeps setInput's setChecked, which does emit toggled, from being sent
    // back as an edit.
    connect(m_sampleToggle, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_updating && m_callbacks.onEdit)
            m_callbacks.onEdit([on](EditorForm &form) { form.sampleDataEnabled = on; });
    });

    auto *security
        = Labels::plain(ProviderAuthentication::securityNote(), TextStyle::caption2, Palette::tertiaryText());
    security->setObjectName(QStringLiteral("securityNote"));
    security->setWordWrap(true);
    column->addWidget(security);
}

QWidget *AuthenticationSection::buildProviderPanel()
{
    m_providerPanel = new RoundedBox(RoundedBox::tinted(Palette::accent(), kProviderPanelOpacity, kPanelRadius));
    m_providerPanel->setObjectName(QStringLiteral("providerPagePanel"));
    auto *row = new QHBoxLayout(m_providerPanel);
    row->setContentsMargins(kPanelPadding, kPanelPadding, kPanelPadding, kPanelPadding);
    row->setSpacing(Metrics::kLineSpacing);
    auto *symbol = new SymbolView(QStringLiteral("safari.fill"), kSymbolSize, Palette::accent());
    symbol->setObjectName(QStringLiteral("providerPageSymbol"));
    row->addWidget(symbol, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    m_providerPanelTitle = Labels::plain(QString(), TextStyle::subheadline, Palette::text(), QFont::DemiBold);
    m_providerPanelTitle->setObjectName(QStringLiteral("providerPageTitle"));
    texts->addWidget(m_providerPanelTitle);
    texts->addWidget(EditorWidgets::note(
        QStringLiteral("This is a reference link only. The tracker does not read cookies, copy tokens, or refresh "
                       "usage from the provider website. Choose Manual tracking for operator-entered limits."),
        QStringLiteral("providerPageNote")));
    row->addLayout(texts, 1);

    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(6);
    m_openButton = new ProminentButton;
    m_openButton->setObjectName(QStringLiteral("openProviderPageButton"));
    connect(m_openButton, &QPushButton::clicked, this, [this] { run(m_callbacks.onOpenProviderPage); });
    m_panelRefreshButton = plainButton(QStringLiteral("Refresh connection"), QStringLiteral("pageRefreshButton"));
    connect(m_panelRefreshButton, &QPushButton::clicked, this, [this] { run(m_callbacks.onRefreshConnection); });
    buttons->addWidget(m_openButton, 0, Qt::AlignRight);
    buttons->addWidget(m_panelRefreshButton, 0, Qt::AlignRight);
    buttons->addStretch(1);
    row->addLayout(buttons);
    return m_providerPanel;
}

QWidget *AuthenticationSection::buildKeyPanel()
{
    m_keyPanel = new RoundedBox(RoundedBox::tinted(Palette::text(), kKeyPanelOpacity, kPanelRadius));
    m_keyPanel->setObjectName(QStringLiteral("apiKeyPanel"));
    auto *column = new QVBoxLayout(m_keyPanel);
    column->setContentsMargins(kPanelPadding, kPanelPadding, kPanelPadding, kPanelPadding);
    column->setSpacing(Metrics::kPanelSpacing);
    const QString keyTitle = QStringLiteral("API key (saved in the system keychain)");
    m_keyField = EditorWidgets::textField(keyTitle, QStringLiteral("apiKeyField"));
    SecretField::mask(m_keyField);
    column->addWidget(EditorWidgets::fieldTitle(keyTitle, m_keyField, QStringLiteral("apiKeyTitle")));
    // No m_updating check is needed here: textEdited fires only for user typing, not when setInput
    // writes the stored secret.
    connect(m_keyField, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_callbacks.onEdit)
            m_callbacks.onEdit([text](EditorForm &form) { form.secretInput = text; });
    });
    column->addWidget(m_keyField);
    // setInput enables and disables the test and refresh buttons through this object rather than
    // directly.
    m_busyFocus = new BusyFocus(m_keyField, this);
    m_keyNote = EditorWidgets::note(QString(), QStringLiteral("apiKeyNote"));
    column->addWidget(m_keyNote);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(Metrics::kPanelSpacing);
    m_testButton = plainButton(QString(), QStringLiteral("testConnectionButton"));
    connect(m_testButton, &QPushButton::clicked, this, [this] { run(m_callbacks.onTestConnection); });
    m_keyRefreshButton = plainButton(QStringLiteral("Refresh connection"), QStringLiteral("keyRefreshButton"));
    connect(m_keyRefreshButton, &QPushButton::clicked, this, [this] { run(m_callbacks.onRefreshConnection); });
    m_logoutButton = plainButton(QStringLiteral("Log out"), QStringLiteral("logoutButton"));
    // The destructive action reads in red.
    QPalette logoutPalette = m_logoutButton->palette();
    logoutPalette.setColor(QPalette::ButtonText, Palette::red());
    m_logoutButton->setPalette(logoutPalette);
    connect(m_logoutButton, &QPushButton::clicked, this, [this] { run(m_callbacks.onLogout); });
    buttons->addWidget(m_testButton);
    buttons->addWidget(m_keyRefreshButton);
    buttons->addWidget(m_logoutButton);
    buttons->addStretch(1);
    column->addLayout(buttons);
    return m_keyPanel;
}

// The second tile counts as chosen only when it is selected; in every other case, including
// neither tile selected, the page tile is returned.
QWidget *AuthenticationSection::chosenTile() const
{
    return m_secondTile->input().isSelected ? m_secondTile : m_pageTile;
}

// Unset callbacks are skipped, so a button whose action was not supplied does nothing when
// clicked.
void AuthenticationSection::run(const std::function<void()> &callback) const
{
    if (callback)
        callback();
}

void AuthenticationSection::setInput(const EditorSectionInput &input)
{
    const EditorForm &form = input.form;
    m_updating = true;
    // tiles[0] and tiles[1] are read without a size check, so authTiles must return at least two
    // entries.
    const std::vector<EditorRules::AuthTile> tiles = EditorRules::authTiles(form.provider, form.connectionMode);
    m_pageTile->setInput({ form.provider, tiles[0].title, tiles[0].subtitle, tiles[0].isSelected });
    m_secondTile->setInput({ form.provider, tiles[1].title, tiles[1].subtitle, tiles[1].isSelected });

    // A panel that goes away with the keyboard in it (Log out) hands it to the way of connecting now chosen.
    if (form.connectionMode != ConnectionMode::browser)
        ShownFocus::handOver(m_providerPanel, chosenTile());
    if (form.connectionMode != ConnectionMode::apiKey)
        ShownFocus::handOver(m_keyPanel, chosenTile());
    m_providerPanel->setVisible(form.connectionMode == ConnectionMode::browser);
    m_providerPanelTitle->setText(EditorRules::providerPanelTitle(form.browserAuthOpened));
    m_openButton->setText(EditorRules::providerPanelButton(form.provider, form.browserAuthOpened));
    // The panel's Refresh button, like the key panel's Refresh and Log out, is shown only when an
    // existing account is being edited.
    m_panelRefreshButton->setVisible(input.editsExisting);

    m_keyPanel->setVisible(form.connectionMode == ConnectionMode::apiKey);
    EditorWidgets::showText(m_keyField, form.secretInput);
    m_keyNote->setText(EditorRules::keyNote(form.provider));
    m_testButton->setText(EditorRules::testButtonText(form.isTestingConnection));
    // The result of the last check is the description of the button that starts one, where the focus comes back as
    // a check ends: a reader says it with the button, and again whenever the user returns there. It goes with the
    // next check or another key (the message itself stays on screen). Set before the focus lands, so it is said as
    // it lands.
    if (form.isTestingConnection || !form.testMessage)
        m_resultKey.reset();
    else if (m_shownMessage != form.testMessage)
        m_resultKey = form.secretInput;
    // Remembering the shown message lets the branch above tell a new result apart from the same
    // result arriving again with a later form change.
    m_shownMessage = form.testMessage;
    // For example, a test with key A gives a message, which becomes the description. Typing key B
    // empties the description, though the message stays on screen. A new result then binds the
    // description to B.
    ReaderText::setDescription(m_testButton,
        m_resultKey && *m_resultKey == form.secretInput ? form.testMessage.value_or(QString()) : QString());
    // While a check runs, both the test and the key refresh buttons are disabled through
    // BusyFocus.
    m_busyFocus->setEnabled(m_testButton, !form.isTestingConnection);
    m_keyRefreshButton->setVisible(input.editsExisting);
    m_busyFocus->setEnabled(m_keyRefreshButton, !form.isTestingConnection);
    m_logoutButton->setVisible(input.editsExisting);

    m_testMessage->setVisible(form.testMessage.has_value());
    m_testMessage->setText(form.testMessage.value_or(QString()));
    // A failed check reads as the form's other errors do; every other message is a note.
    Labels::setColor(m_testMessage, form.testFailed ? Palette::red() : Palette::secondaryText());
    // The weight follows the same rule: DemiBold for a failure, the default weight otherwise.
    Typography::apply(m_testMessage, TextStyle::caption,
        form.testFailed ? std::optional<QFont::Weight>(QFont::DemiBold) : std::nullopt);

    // The toggle and its note show only in mock mode. The checked state is written even when they
    // are hidden, under m_updating, so it never echoes as an edit.
    const bool mock = form.connectionMode == ConnectionMode::mock;
    m_sampleToggle->setVisible(mock);
    m_sampleToggle->setChecked(form.sampleDataEnabled);
    m_sampleNote->setVisible(mock);
    m_updating = false;
}

} // namespace tallyvane
