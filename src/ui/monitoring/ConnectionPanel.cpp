/*
 * Shows a material box with a tinted icon tile, a title, a wrapped message and a status badge on
 * its top row, and refresh, edit and sign-out buttons below. The constructor creates the widgets,
 * wires each button to its callback, lays everything out and then calls setInput. setInput sets
 * every text, colour, enabled state and visibility, so it can be called again to update the panel
 * without rebuilding it. The click handlers read m_callbacks only when a button is clicked, so
 * setCallbacks also affects buttons that were connected earlier.
 */
#include "ui/monitoring/ConnectionPanel.h"

#include "ui/components/ReaderText.h"
#include "ui/components/StatusBadge.h"
#include "ui/theme/ActionText.h"
#include "ui/theme/BorderedButton.h"
#include "ui/theme/Labels.h"
#include "ui/theme/Palette.h"
#include "ui/theme/ProminentButton.h"
#include "ui/theme/Symbol.h"
#include "ui/theme/SymbolView.h"
#include "ui/theme/Typography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tallyvane {

namespace {

// The same value sizes both the drawn icon and the button's icon size, so the image is shown at
// the size it was drawn.
constexpr int kButtonIconSize = 14;

} // namespace

ConnectionPanel::ConnectionPanel(const Input &input, const Callbacks &callbacks, QWidget *parent)
    : RoundedBox(RoundedBox::material(kRadius), parent)
    , m_callbacks(callbacks)
    , m_iconTile(new RoundedBox(RoundedBox::tinted(input.color, kIconTileOpacity, kIconTileRadius)))
    , m_icon(new SymbolView(input.icon, Typography::pixelSize(TextStyle::title3), input.color))
    , m_title(Labels::plain(QString(), TextStyle::headline, Palette::text()))
    , m_message(Labels::wrapped(QString(), TextStyle::caption, Palette::secondaryText()))
    , m_status(new StatusBadge({ input.status }))
    , m_refresh(new ProminentButton)
    , m_editConnection(new BorderedButton(ActionText::escaped(tr("Edit connection"))))
    , m_signOut(new BorderedButton(ActionText::escaped(tr("Sign out")), BorderedButton::Role::destructive))
{
    setObjectName(QStringLiteral("connectionPanel"));
    m_iconTile->setObjectName(QStringLiteral("iconTile"));
    m_icon->setObjectName(QStringLiteral("icon"));
    m_title->setObjectName(QStringLiteral("title"));
    m_message->setObjectName(QStringLiteral("message"));
    m_status->setObjectName(QStringLiteral("statusBadge"));
    m_refresh->setObjectName(QStringLiteral("smartRefresh"));
    m_refresh->setIcon(Symbol::icon(QStringLiteral("arrow.clockwise"), Qt::white, kButtonIconSize));
    m_refresh->setIconSize(QSize(kButtonIconSize, kButtonIconSize));
    m_editConnection->setObjectName(QStringLiteral("editConnection"));
    m_signOut->setObjectName(QStringLiteral("signOut"));

    // The handler checks that the callback is set, because calling an empty std::function throws.
    // Passing `this` as the context drops the connection when the panel is destroyed.
    connect(m_refresh, &QPushButton::clicked, this, [this] {
        if (m_callbacks.onRefresh)
            m_callbacks.onRefresh();
    });
    connect(m_editConnection, &QPushButton::clicked, this, [this] {
        if (m_callbacks.onEdit)
            m_callbacks.onEdit();
    });
    connect(m_signOut, &QPushButton::clicked, this, [this] {
        if (m_callbacks.onSignOut)
            m_callbacks.onSignOut();
    });

    // The tile is a fixed square with the symbol centred in it, so the text column starts at the
    // same place for every mode.
    m_iconTile->setFixedSize(kIconTileSize, kIconTileSize);
    auto *tileLayout = new QHBoxLayout(m_iconTile);
    tileLayout->setContentsMargins(0, 0, 0, 0);
    tileLayout->addWidget(m_icon, 0, Qt::AlignCenter);

    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(kTextSpacing);
    texts->addWidget(m_title);
    texts->addWidget(m_message);

    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(kRowSpacing);
    top->addWidget(m_iconTile, 0, Qt::AlignTop);
    // Only the texts stretch; the tile and the badge keep to the top so a long wrapped message
    // grows downward.
    top->addLayout(texts, 1);
    top->addWidget(m_status, 0, Qt::AlignTop);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(kButtonSpacing);
    buttons->addWidget(m_refresh);
    buttons->addWidget(m_editConnection);
    buttons->addWidget(m_signOut);
    // The trailing stretch keeps the buttons packed to the left instead of spread across the row.
    buttons->addStretch(1);

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    stack->setSpacing(kRowSpacing);
    stack->addLayout(top);
    stack->addLayout(buttons);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The title and message labels were created empty; this fills them along with everything else.
    setInput(input);
}

void ConnectionPanel::setInput(const Input &input)
{
    m_input = input;
    // The tile's look is rebuilt because the input colour can differ from the one used at
    // construction.
    m_iconTile->setLook(RoundedBox::tinted(input.color, kIconTileOpacity, kIconTileRadius));
    m_icon->setSymbol(input.icon);
    m_icon->setColor(input.color);
    // Gives the icon a name for screen readers taken from the title, so it is not announced
    // without a label.
    ReaderText::setName(m_icon, input.title);
    m_title->setText(input.title);
    m_message->setText(input.message);
    m_status->setInput({ input.status });
    // The refresh label goes through ActionText::escaped like the fixed edit and sign-out labels.
    m_refresh->setText(ActionText::escaped(input.refreshTitle));
    m_refresh->setEnabled(input.refreshEnabled);
    // Hiding the buttons lets the left-aligned row close the gap they leave.
    m_editConnection->setVisible(input.showsEditConnection);
    m_signOut->setVisible(input.showsSignOut);
}

} // namespace tallyvane
