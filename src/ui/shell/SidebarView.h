#pragma once

#include "ui/shell/SidebarEntry.h"
#include "workspace/SidebarSelection.h"

#include <QMenu>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QContextMenuEvent;
class QLineEdit;
class QListView;
class QModelIndex;

namespace tallyvane {

class FlatTitleButton;
class SidebarModel;

// The main window's navigation column: the overview, the four providers with their account counts, and the accounts
// under a search field, with an "Add Account" button pinned at the foot. It only reports what the user chose; the
// host keeps the selection and pushes it back with the accounts. The lines are drawn by a delegate over a model, so
// a long list of accounts costs no widget per row.
class SidebarView : public QWidget {
    Q_OBJECT

public:
    struct Input {
        // Every account, in the host's order (oldest first).
        std::vector<SidebarEntry> accounts;
        SidebarSelection selection;
    };

    struct Callbacks {
        std::function<void(const SidebarSelection &)> onSelect;
        std::function<void()> onAdd;
        std::function<void(const QUuid &)> onEdit;
        std::function<void(const QUuid &)> onDelete;
    };

    static constexpr int kLogoSize = 16;

    explicit SidebarView(Callbacks callbacks, QWidget *parent = nullptr);
    ~SidebarView() override;

    // Redraws the lines from the accounts and shows the selection; the typed search is kept.
    void setInput(Input input);
    const Input &input() const { return m_input; }

    QString searchText() const;
    void setSearchText(const QString &text);

    QListView *list() const { return m_list; }
    SidebarModel *model() const { return m_model; }
    QLineEdit *searchField() const { return m_searchField; }
    FlatTitleButton *addButton() const { return m_addButton; }

    // The account row's menu: "Edit Subscription", "Delete Subscription", then the connection mode and the sync
    // message as plain lines. Null for an id that has no row.
    std::unique_ptr<QMenu> contextMenu(const QUuid &accountID, QWidget *parent = nullptr);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    void showSelection();
    void currentRowChanged(const QModelIndex &index);
    void showContextMenu(const QModelIndex &index, const QPoint &globalPosition);
    bool searchFieldEvent(QEvent *event);
    // Opens the menu of the row a context-menu request is about.
    bool rowMenuEvent(const QContextMenuEvent *event);
    const SidebarEntry *entry(const QUuid &id) const;

    Callbacks m_callbacks;
    Input m_input;
    QLineEdit *m_searchField;
    QListView *m_list;
    SidebarModel *m_model;
    FlatTitleButton *m_addButton;
    bool m_rebuilding = false;
};

} // namespace tallyvane
