#include "ui/shell/SidebarView.h"

#include "ui/components/FlatTitleButton.h"
#include "ui/components/ProviderLogo.h"
#include "ui/components/StatusDot.h"
#include "ui/shell/SidebarRules.h"
#include "ui/theme/ActionText.h"
#include "ui/theme/ElidedLabel.h"
#include "ui/theme/Labels.h"
#include "ui/theme/Metrics.h"
#include "ui/theme/Palette.h"
#include "ui/theme/Symbol.h"
#include "ui/theme/SymbolView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace tallyvane {

namespace {

constexpr int kRowPaddingH = 8;
constexpr int kRowPaddingV = 2;
constexpr int kAddButtonPaddingH = 12;
constexpr int kAddButtonPaddingV = 10;
constexpr int kMenuIconSize = 16;

QString selectionName(const SidebarSelection &selection)
{
    switch (selection.kind) {
    case SidebarSelection::Kind::overview:
        return QStringLiteral("sidebarRow.overview");
    case SidebarSelection::Kind::provider:
        return QStringLiteral("sidebarRow.provider.") + rawValue(selection.provider);
    case SidebarSelection::Kind::account:
        return QStringLiteral("sidebarRow.account.") + selection.accountID.toString(QUuid::WithoutBraces);
    }
    return {};
}

QWidget *providerLogo(AIProvider provider, const QColor &color)
{
    auto *logo = new ProviderLogo({ .provider = provider, .size = SidebarView::kLogoSize });
    // A template logo takes the colour of the text around it.
    Labels::setColor(logo, color);
    return logo;
}

// A row of the "Workspace" and "Providers" sections: an icon, a title and, for providers, a count at the far end.
QWidget *labelRow(QWidget *icon, const QString &title, const QString &count)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(
        kRowPaddingH, kRowPaddingV + Metrics::kTightSpacing, kRowPaddingH, kRowPaddingV + Metrics::kTightSpacing);
    layout->setSpacing(Metrics::kRowSpacing);
    layout->addWidget(icon);
    auto *titleLabel = Labels::plain(title, TextStyle::body, Palette::text());
    titleLabel->setObjectName(QStringLiteral("title"));
    layout->addWidget(titleLabel, 1);
    if (!count.isEmpty()) {
        auto *countLabel = Labels::plain(count, TextStyle::body, Palette::secondaryText());
        countLabel->setObjectName(QStringLiteral("count"));
        layout->addWidget(countLabel);
    }
    return row;
}

QWidget *elidedText(const QString &text, TextStyle style, const QColor &color, const QString &name)
{
    auto *label = new ElidedLabel(text);
    Typography::apply(label, style);
    Labels::setColor(label, color);
    label->setObjectName(name);
    return label;
}

QWidget *accountRow(const SidebarEntry &entry)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(kRowPaddingH, kRowPaddingV, kRowPaddingH, kRowPaddingV);
    layout->setSpacing(Metrics::kRowSpacing);
    layout->addWidget(providerLogo(entry.provider, Palette::secondaryText()), 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(Metrics::kTightSpacing);
    texts->addWidget(elidedText(entry.displayName, TextStyle::body, Palette::text(), QStringLiteral("displayName")));
    texts->addWidget(elidedText(
        SidebarRules::caption(entry), TextStyle::caption, Palette::secondaryText(), QStringLiteral("caption")));
    layout->addLayout(texts, 1);

    auto *dot = new StatusDot({ .status = entry.effectiveSyncStatus });
    dot->setObjectName(QStringLiteral("statusDot"));
    layout->addWidget(dot, 0, Qt::AlignVCenter);
    return row;
}

} // namespace

SidebarView::SidebarView(Callbacks callbacks, QWidget *parent)
    : QWidget(parent)
    , m_callbacks(std::move(callbacks))
    , m_searchField(new QLineEdit(this))
    , m_list(new QListWidget(this))
    , m_addButton(new FlatTitleButton(
          { .title = tr("Add Account"),
              .color = Palette::accent(),
              .symbolName = QStringLiteral("plus"),
              .symbolSize = kLogoSize,
              .padding = QMargins(kAddButtonPaddingH, kAddButtonPaddingV, kAddButtonPaddingH, kAddButtonPaddingV) },
          this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, Metrics::kPanelSpacing, 0, 0);
    layout->setSpacing(Metrics::kPanelSpacing);

    m_searchField->setObjectName(QStringLiteral("sidebarSearchField"));
    m_searchField->setPlaceholderText(tr("Find subscriptions"));
    m_searchField->setClearButtonEnabled(true);
    auto *searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(kRowPaddingH, 0, kRowPaddingH, 0);
    searchRow->addWidget(m_searchField);
    layout->addLayout(searchRow);

    m_list->setObjectName(QStringLiteral("sidebarList"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->setAutoFillBackground(false);
    m_list->viewport()->setAutoFillBackground(false);
    QPalette listPalette = m_list->palette();
    listPalette.setColor(QPalette::Highlight, Palette::withOpacity(Palette::accent(), 0.16));
    listPalette.setColor(QPalette::HighlightedText, Palette::text());
    m_list->setPalette(listPalette);
    layout->addWidget(m_list, 1);
    m_list->viewport()->installEventFilter(this);
    // Focus given to the sidebar goes to the rows, so the arrow keys move the selection.
    setFocusProxy(m_list);

    // The button sits outside the list so it stays in place however far the rows scroll.
    m_addButton->setObjectName(QStringLiteral("sidebarAddAccountButton"));
    layout->addWidget(m_addButton);

    connect(m_searchField, &QLineEdit::textChanged, this, [this] { rebuild(); });
    connect(m_list, &QListWidget::currentItemChanged, this,
        [this](QListWidgetItem *current) { currentRowChanged(current); });
    connect(m_list, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &position) { showContextMenu(position); });
    connect(m_addButton, &QPushButton::clicked, this, [this] {
        if (m_callbacks.onAdd)
            m_callbacks.onAdd();
    });

    rebuild();
}

SidebarView::~SidebarView() = default;

void SidebarView::setInput(Input input)
{
    // A new selection alone moves the highlight; only changed accounts rebuild the rows.
    const bool sameAccounts = input.accounts == m_input.accounts;
    m_input = std::move(input);
    if (!sameAccounts) {
        rebuild();
        return;
    }
    m_rebuilding = true;
    showSelection();
    m_rebuilding = false;
}

QString SidebarView::searchText() const
{
    return m_searchField->text();
}

void SidebarView::setSearchText(const QString &text)
{
    m_searchField->setText(text);
}

void SidebarView::paintEvent(QPaintEvent *)
{
    // The column lies on the material, set off from the detail by a hairline at its trailing edge.
    QPainter painter(this);
    painter.fillRect(rect(), Palette::material());
    painter.fillRect(
        QRect(width() - Metrics::kOutlineWidth, 0, Metrics::kOutlineWidth, height()), Palette::separator());
}

bool SidebarView::eventFilter(QObject *watched, QEvent *event)
{
    // A right click opens a row's menu without choosing the row: the selection stays where the user left it.
    if (watched == m_list->viewport()
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
        && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton)
        return true;
    return QWidget::eventFilter(watched, event);
}

void SidebarView::rebuild()
{
    m_rebuilding = true;
    const int scrollPosition = m_list->verticalScrollBar()->value();
    m_list->clear();
    m_tags.clear();

    addSectionHeader(tr("Workspace"), QStringLiteral("sidebarSection.workspace"));
    addRow(labelRow(new SymbolView(QStringLiteral("rectangle.3.group.fill"), kLogoSize, Palette::accent()),
               tr("Overview"), QString()),
        SidebarSelection::overview());

    // Counts cover every account, whatever the search hides.
    addSectionHeader(tr("Providers"), QStringLiteral("sidebarSection.providers"));
    for (const AIProvider provider : allCases<AIProvider>()) {
        const QString count = SidebarRules::providerCountText(SidebarRules::providerCount(m_input.accounts, provider));
        addRow(labelRow(providerLogo(provider, Palette::text()), shortName(provider), count),
            SidebarSelection::ofProvider(provider));
    }

    if (!m_input.accounts.empty()) {
        addSectionHeader(tr("Accounts"), QStringLiteral("sidebarSection.accounts"));
        for (const SidebarEntry &entry : SidebarRules::filtered(m_input.accounts, m_searchField->text()))
            addRow(accountRow(entry), SidebarSelection::ofAccount(entry.id));
    }

    showSelection();
    m_list->verticalScrollBar()->setValue(scrollPosition);
    m_rebuilding = false;
}

void SidebarView::addSectionHeader(const QString &title, const QString &name)
{
    auto *item = new QListWidgetItem(m_list);
    // Headers can be neither selected nor reached with the arrow keys.
    item->setFlags(Qt::NoItemFlags);
    auto *header = Labels::plain(title, TextStyle::caption, Palette::secondaryText(), QFont::DemiBold);
    header->setObjectName(name);
    header->setContentsMargins(kRowPaddingH, Metrics::kLineSpacing, kRowPaddingH, Metrics::kTightSpacing);
    item->setSizeHint(QSize(0, header->sizeHint().height()));
    m_list->setItemWidget(item, header);
}

QListWidgetItem *SidebarView::addRow(QWidget *row, const SidebarSelection &tag)
{
    auto *item = new QListWidgetItem(m_list);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    row->setObjectName(selectionName(tag));
    // The width follows the list; only the height comes from the row.
    item->setSizeHint(QSize(0, row->sizeHint().height()));
    m_list->setItemWidget(item, row);
    m_tags.insert(item, tag);
    return item;
}

void SidebarView::showSelection()
{
    // A selected account that the search hides stays the host's selection; the list just shows no row for it.
    for (auto it = m_tags.cbegin(); it != m_tags.cend(); ++it) {
        if (it.value() == m_input.selection) {
            m_list->setCurrentItem(it.key());
            return;
        }
    }
    m_list->setCurrentItem(nullptr);
    m_list->clearSelection();
}

void SidebarView::currentRowChanged(QListWidgetItem *item)
{
    if (m_rebuilding || !item || !m_tags.contains(item))
        return;
    const SidebarSelection tag = m_tags.value(item);
    if (tag == m_input.selection)
        return;
    m_input.selection = tag;
    if (m_callbacks.onSelect)
        m_callbacks.onSelect(tag);
}

const SidebarEntry *SidebarView::entry(const QUuid &id) const
{
    for (const SidebarEntry &candidate : m_input.accounts) {
        if (candidate.id == id)
            return &candidate;
    }
    return nullptr;
}

std::unique_ptr<QMenu> SidebarView::contextMenu(const QUuid &accountID, QWidget *parent)
{
    const SidebarEntry *found = entry(accountID);
    if (!found)
        return nullptr;
    auto menu = std::make_unique<QMenu>(parent);
    menu->setObjectName(QStringLiteral("sidebarContextMenu"));
    // The actions carry the id, not a pointer into the input, which a rebuild may replace while the menu is open.
    QAction *edit = menu->addAction(tr("Edit Subscription"));
    edit->setObjectName(QStringLiteral("editSubscription"));
    connect(edit, &QAction::triggered, this, [this, accountID] {
        if (m_callbacks.onEdit)
            m_callbacks.onEdit(accountID);
    });
    QAction *remove = menu->addAction(tr("Delete Subscription"));
    remove->setObjectName(QStringLiteral("deleteSubscription"));
    // A menu gives one action no colour of its own, so the red of a destructive command comes with its icon.
    remove->setIcon(Symbol::icon(QStringLiteral("trash"), Palette::red(), kMenuIconSize));
    remove->setIconVisibleInMenu(true);
    connect(remove, &QAction::triggered, this, [this, accountID] {
        if (m_callbacks.onDelete)
            m_callbacks.onDelete(accountID);
    });
    menu->addSeparator();
    QAction *mode = menu->addAction(ActionText::escaped(title(found->connectionMode)));
    mode->setObjectName(QStringLiteral("connectionMode"));
    mode->setEnabled(false);
    QAction *message = menu->addAction(ActionText::escaped(found->syncMessage));
    message->setObjectName(QStringLiteral("syncMessage"));
    message->setEnabled(false);
    return menu;
}

void SidebarView::showContextMenu(const QPoint &position)
{
    QListWidgetItem *item = m_list->itemAt(position);
    if (!item || !m_tags.contains(item))
        return;
    const SidebarSelection tag = m_tags.value(item);
    if (tag.kind != SidebarSelection::Kind::account)
        return;
    std::unique_ptr<QMenu> menu = contextMenu(tag.accountID, this);
    if (menu)
        menu->exec(m_list->viewport()->mapToGlobal(position));
}

} // namespace tallyvane
