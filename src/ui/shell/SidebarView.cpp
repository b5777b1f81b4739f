#include "ui/shell/SidebarView.h"

#include "ui/components/FlatTitleButton.h"
#include "ui/components/ReaderText.h"
#include "ui/shell/SidebarDelegate.h"
#include "ui/shell/SidebarModel.h"
#include "ui/theme/ActionText.h"
#include "ui/theme/Metrics.h"
#include "ui/theme/PaintBands.h"
#include "ui/theme/Palette.h"
#include "ui/theme/Symbol.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace tallyvane {

namespace {

constexpr int kAddButtonPaddingH = 12;
constexpr int kAddButtonPaddingV = 10;
constexpr int kMenuIconSize = 16;

} // namespace

SidebarView::SidebarView(Callbacks callbacks, QWidget *parent)
    : QWidget(parent)
    , m_callbacks(std::move(callbacks))
    , m_searchField(new QLineEdit(this))
    , m_list(new QListView(this))
    , m_model(new SidebarModel(this))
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
    m_searchField->setAccessibleName(tr("Find subscriptions"));
    ReaderText::describeByNameAlone(m_searchField);
    m_searchField->setClearButtonEnabled(true);
    // The clear button Qt adds to the field has no name of its own.
    for (QToolButton *clear : m_searchField->findChildren<QToolButton *>())
        clear->setAccessibleName(tr("Clear search"));
    m_searchField->installEventFilter(this);
    auto *searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(SidebarDelegate::kRowPaddingH, 0, SidebarDelegate::kRowPaddingH, 0);
    searchRow->addWidget(m_searchField);
    layout->addLayout(searchRow);

    m_list->setObjectName(QStringLiteral("sidebarList"));
    m_list->setAccessibleName(tr("Sidebar"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new SidebarDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Lines are laid out again whenever the column's width changes (a dragged divider, a scroll bar that comes or
    // goes), so they always span exactly the visible width.
    m_list->setResizeMode(QListView::Adjust);
    m_list->setAutoFillBackground(false);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->viewport()->installEventFilter(this);
    // The menu key's request goes to the list itself (the widget with focus), a click's to the viewport.
    m_list->installEventFilter(this);
    layout->addWidget(m_list, 1);

    // The button sits outside the list so it stays in place however far the lines scroll.
    m_addButton->setObjectName(QStringLiteral("sidebarAddAccountButton"));
    layout->addWidget(m_addButton);

    // Tab walks the column top to bottom: search, lines, then the button.
    setTabOrder(m_searchField, m_list);
    setTabOrder(m_list, m_addButton);

    // Ctrl+F finds, as in any desktop app, wherever the focus is in the window.
    auto *find = new QShortcut(QKeySequence::Find, this);
    find->setContext(Qt::WindowShortcut);
    connect(find, &QShortcut::activated, this, [this] {
        m_searchField->setFocus(Qt::ShortcutFocusReason);
        m_searchField->selectAll();
    });

    connect(m_searchField, &QLineEdit::textChanged, this, [this] { rebuild(); });
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this,
        [this](const QModelIndex &current) { currentRowChanged(current); });
    connect(m_addButton, &QPushButton::clicked, this, [this] {
        if (m_callbacks.onAdd)
            m_callbacks.onAdd();
    });

    rebuild();
}

SidebarView::~SidebarView() = default;

void SidebarView::setInput(Input input)
{
    // A new selection alone moves the highlight; only changed accounts rebuild the lines.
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

void SidebarView::focusInEvent(QFocusEvent *event)
{
    // Focus given to the sidebar as a whole goes to the lines, so the arrow keys move the selection. Not a focus
    // proxy: a proxy would take the column's place in the Tab order and Tab would skip the search field.
    m_list->setFocus(event->reason());
}

void SidebarView::paintEvent(QPaintEvent *event)
{
    // The column lies on the material, set off from the detail by a hairline at its trailing edge.
    QPainter painter(this);
    painter.fillRect(rect(), Palette::material());
    const QRect hairline(width() - Metrics::kOutlineWidth, 0, Metrics::kOutlineWidth, height());
    PaintBands::draw(painter, hairline & event->rect(), PaintBands::kLineRows,
        [&] { painter.fillRect(hairline, Palette::separator()); });
}

bool SidebarView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_searchField)
        return searchFieldEvent(event) || QWidget::eventFilter(watched, event);
    if (watched == m_list && event->type() == QEvent::ContextMenu)
        return rowMenuEvent(static_cast<QContextMenuEvent *>(event));
    if (watched != m_list->viewport())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // A right click opens a row's menu without choosing the row: the selection stays where the user left it.
        return static_cast<QMouseEvent *>(event)->button() == Qt::RightButton;
    case QEvent::ContextMenu:
        return rowMenuEvent(static_cast<QContextMenuEvent *>(event));
    default:
        return QWidget::eventFilter(watched, event);
    }
}

bool SidebarView::rowMenuEvent(const QContextMenuEvent *event)
{
    // From the keyboard the menu belongs to the row the keyboard is on; from the mouse, to the row under it.
    const bool keyboard = event->reason() == QContextMenuEvent::Keyboard;
    const QModelIndex index = keyboard ? m_list->currentIndex() : m_list->indexAt(event->pos());
    const QPoint position
        = keyboard ? m_list->viewport()->mapToGlobal(m_list->visualRect(index).center()) : event->globalPos();
    showContextMenu(index, position);
    return true;
}

bool SidebarView::searchFieldEvent(QEvent *event)
{
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    const bool escape = key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier;
    if (event->type() == QEvent::ShortcutOverride) {
        // Claimed here, Escape reaches the field instead of triggering a window shortcut. The window's TextFieldKeys
        // keeps the field's editing keys (Ctrl+Backspace deletes a word there, not the selected account).
        if (escape && !m_searchField->text().isEmpty())
            event->accept();
        return false;
    }
    // Escape clears the search, as search fields do.
    if (escape && !m_searchField->text().isEmpty()) {
        m_searchField->clear();
        return true;
    }
    return false;
}

void SidebarView::rebuild()
{
    m_rebuilding = true;
    const int scrollPosition = m_list->verticalScrollBar()->value();
    m_model->setRows(SidebarRow::rows(m_input.accounts, m_searchField->text()));
    showSelection();
    m_list->verticalScrollBar()->setValue(scrollPosition);
    m_rebuilding = false;
}

void SidebarView::showSelection()
{
    // A selected account that the search hides stays the host's selection; the list just shows no row for it.
    const QModelIndex index = m_model->indexOf(m_input.selection);
    QItemSelectionModel *selection = m_list->selectionModel();
    if (index.isValid()) {
        if (selection->currentIndex() != index || !selection->isSelected(index))
            selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        return;
    }
    selection->clearSelection();
    selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

void SidebarView::currentRowChanged(const QModelIndex &index)
{
    if (m_rebuilding)
        return;
    const SidebarRow *row = m_model->row(index);
    if (!row || !row->tag || *row->tag == m_input.selection)
        return;
    m_input.selection = *row->tag;
    if (m_callbacks.onSelect)
        m_callbacks.onSelect(*row->tag);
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
    // Named for its account, as the row is marked on screen: a reader hears whose menu it is.
    menu->setAccessibleName(found->displayName);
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

void SidebarView::showContextMenu(const QModelIndex &index, const QPoint &globalPosition)
{
    const SidebarRow *row = m_model->row(index);
    if (!row || row->kind != SidebarRow::Kind::account)
        return;
    std::unique_ptr<QMenu> menu = contextMenu(row->tag->accountID, this);
    if (!menu)
        return;
    // The row is marked while its menu is open, so it is plain which account "Delete" applies to.
    m_model->setMenuTarget(row->name);
    menu->exec(globalPosition);
    m_model->setMenuTarget(QString());
}

} // namespace tallyvane
