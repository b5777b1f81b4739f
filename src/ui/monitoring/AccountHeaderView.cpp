/*
 * Builds the header row of the account page: a tinted tile with the provider logo, a column of
 * title lines (name, identity, plan with an optional detected tag, scope tags, roster), and a
 * right-aligned column of status badge, source badge and update text. The constructor creates
 * every widget and lays it out once, then passes the input to setInput. setInput is the one place
 * that sets texts, visibility and badge inputs, so later updates reuse the same widgets. Scope
 * tags in m_scopeTags grow with a longer list but are never removed.
 */
#include "ui/monitoring/AccountHeaderView.h"

#include "ui/components/ProviderLogo.h"
#include "ui/components/SourceBadge.h"
#include "ui/components/StatusBadge.h"
#include "ui/theme/ElidedLabel.h"
#include "ui/theme/Labels.h"
#include "ui/theme/Metrics.h"
#include "ui/theme/Palette.h"
#include "ui/theme/RoundedBox.h"
#include "ui/theme/SymbolView.h"
#include "ui/theme/Typography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tallyvane {

namespace {

// Pixels between a tag's symbol and its text, used by the plan-detected tag and by every scope
// tag.
constexpr int kTagSymbolSpacing = 3;

} // namespace

// Returns a borderless row with an empty symbol view followed by an empty caption label. It hands
// both parts back through the out-parameters, so callers can set them later without searching the
// tag's children. Every tag names its parts "symbol" and "text", so tags differ only by the tag
// widget's own name.
QWidget *AccountHeaderView::makeTag(QLabel **text, SymbolView **symbol)
{
    auto *tag = new QWidget;
    auto *row = new QHBoxLayout(tag);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kTagSymbolSpacing);
    *symbol = new SymbolView(QString(), Typography::pixelSize(TextStyle::caption), Palette::secondaryText());
    *text = Labels::plain(QString(), TextStyle::caption, Palette::secondaryText());
    (*symbol)->setObjectName(QStringLiteral("symbol"));
    (*text)->setObjectName(QStringLiteral("text"));
    row->addWidget(*symbol);
    row->addWidget(*text);
    return tag;
}

AccountHeaderView::AccountHeaderView(const Input &input, QWidget *parent)
    : QWidget(parent)
    , m_logo(new ProviderLogo({ input.provider, kLogoSize }))
    , m_name(new ElidedLabel)
    , m_identity(Labels::plain(QString(), TextStyle::body, Palette::secondaryText()))
    , m_planRow(new QWidget)
    , m_plan(Labels::plain(QString(), TextStyle::caption, Palette::secondaryText()))
    , m_planDetected(makeTag(&m_planDetectedText, &m_planDetectedSymbol))
    , m_scopeRow(new QWidget)
    , m_scopeLayout(new QHBoxLayout(m_scopeRow))
    , m_roster(new ElidedLabel)
    , m_status(new StatusBadge({ input.status }))
    , m_source(new SourceBadge({}))
    , m_updated(Labels::plain(QString(), TextStyle::caption, Palette::secondaryText()))
{
    m_logo->setObjectName(QStringLiteral("logo"));
    Labels::setColor(m_logo, Palette::accent());
    m_name->setObjectName(QStringLiteral("name"));
    // One line, cut with "…" as the sidebar and the overview cut it: a long name without spaces cannot wrap, and
    // would push the badges and the page beyond the window. The tooltip and a screen reader get the whole name.
    Typography::apply(m_name, TextStyle::largeTitle, QFont::Bold);
    Labels::setColor(m_name, Palette::text());
    m_identity->setObjectName(QStringLiteral("identity"));
    m_planRow->setObjectName(QStringLiteral("planRow"));
    m_plan->setObjectName(QStringLiteral("plan"));
    m_planDetected->setObjectName(QStringLiteral("planDetected"));
    m_scopeRow->setObjectName(QStringLiteral("scopeRow"));
    m_roster->setObjectName(QStringLiteral("roster"));
    Typography::apply(m_roster, TextStyle::caption2);
    Labels::setColor(m_roster, Palette::secondaryText());
    m_status->setObjectName(QStringLiteral("statusBadge"));
    m_source->setObjectName(QStringLiteral("sourceBadge"));
    m_updated->setObjectName(QStringLiteral("updated"));

    // A 46-pixel square tile with the 28-pixel logo centred leaves (46 - 28) / 2 = 9 pixels of
    // tint on each side.
    auto *tile = new RoundedBox(RoundedBox::tinted(Palette::accent(), kLogoTileOpacity, kLogoTileRadius));
    tile->setObjectName(QStringLiteral("logoTile"));
    tile->setFixedSize(kLogoTileSize, kLogoTileSize);
    auto *tileLayout = new QHBoxLayout(tile);
    tileLayout->setContentsMargins(0, 0, 0, 0);
    tileLayout->addWidget(m_logo, 0, Qt::AlignCenter);

    auto *planLayout = new QHBoxLayout(m_planRow);
    planLayout->setContentsMargins(0, 0, 0, 0);
    planLayout->setSpacing(kPlanSpacing);
    planLayout->addWidget(m_plan);
    planLayout->addWidget(m_planDetected);
    // The trailing stretch keeps the plan name and its detected tag packed to the left rather than
    // spread across the row.
    planLayout->addStretch(1);

    m_scopeLayout->setContentsMargins(0, 0, 0, 0);
    m_scopeLayout->setSpacing(kScopeSpacing);
    // At first the row holds only this stretch; setInput inserts tags before it by index, so tags
    // stay on the left and in input order.
    m_scopeLayout->addStretch(1);

    auto *titles = new QVBoxLayout;
    titles->setContentsMargins(0, 0, 0, 0);
    titles->setSpacing(kLineSpacing);
    titles->addWidget(m_name);
    titles->addWidget(m_identity);
    titles->addWidget(m_planRow);
    titles->addWidget(m_scopeRow);
    titles->addWidget(m_roster);

    auto *badges = new QVBoxLayout;
    badges->setContentsMargins(0, 0, 0, 0);
    badges->setSpacing(kBadgeSpacing);
    badges->addWidget(m_status, 0, Qt::AlignRight);
    badges->addWidget(m_source, 0, Qt::AlignRight);
    badges->addWidget(m_updated, 0, Qt::AlignRight);
    // Keeps the badges at the top when the titles column is taller than they are.
    badges->addStretch(1);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kSpacing);
    // AlignTop keeps the tile level with the name when several title lines make the row tall.
    row->addWidget(tile, 0, Qt::AlignTop);
    // The titles take the room between the tile and the badges; that is the flexible space of the row.
    row->addLayout(titles, 1);
    row->addLayout(badges);
    // The constructor fills the widgets through setInput, so construction and later updates share
    // one path.
    setInput(input);
}

void AccountHeaderView::setInput(const Input &input)
{
    m_input = input;
    m_logo->setInput({ input.provider, kLogoSize });
    m_name->setText(input.displayName);
    m_name->setToolTip(input.displayName);
    m_identity->setText(input.identityLine);

    // The detected tag sits inside the plan row, so it is hidden whenever there is no plan name,
    // even if planDetected is set.
    m_planRow->setVisible(input.planName.has_value());
    m_plan->setText(input.planName.value_or(QString()));
    m_planDetected->setVisible(input.planDetected.has_value());
    // Without a detected tag, the hidden tag keeps its previous text and symbol.
    if (input.planDetected) {
        m_planDetectedText->setText(input.planDetected->text);
        m_planDetectedSymbol->setSymbol(input.planDetected->symbol);
    }

    // Tags are reused in place; only a longer list makes new ones, inserted before the row's closing stretch.
    while (m_scopeTags.size() < input.scope.size()) {
        QLabel *text = nullptr;
        SymbolView *symbol = nullptr;
        QWidget *tag = makeTag(&text, &symbol);
        tag->setObjectName(QStringLiteral("scope%1").arg(m_scopeTags.size()));
        // The layout holds only the existing tags followed by the stretch, so index
        // m_scopeTags.size() is the stretch's position. For example, with 2 tags and 4 wanted,
        // "scope2" and "scope3" go in at positions 2 and 3.
        m_scopeLayout->insertWidget(static_cast<int>(m_scopeTags.size()), tag);
        m_scopeTags.push_back({ tag, { text, symbol } });
    }
    // Every tag is visited. Tags past the input's length are hidden and cleared, so a list that
    // shrinks from 4 to 1 leaves three hidden, empty tags ready for reuse.
    for (size_t index = 0; index < m_scopeTags.size(); ++index) {
        const bool used = index < input.scope.size();
        auto &[tag, parts] = m_scopeTags[index];
        tag->setVisible(used);
        parts.first->setText(used ? input.scope[index].text : QString());
        parts.second->setSymbol(used ? input.scope[index].symbol : QString());
    }
    // An empty scope list hides the whole row, so the titles column gets no blank line or spacing
    // for it.
    m_scopeRow->setVisible(!input.scope.empty());

    m_roster->setVisible(input.roster.has_value());
    m_roster->setText(input.roster.value_or(QString()));

    m_status->setInput({ input.status });
    // The source badge's input is set only when a source exists; while hidden it keeps the last
    // source it was given.
    m_source->setVisible(input.source.has_value());
    if (input.source)
        m_source->setInput({ *input.source });
    m_updated->setText(input.updatedText);
}

} // namespace tallyvane
