#pragma once

#include "domain/AIProvider.h"
#include "domain/SyncStatus.h"
#include "ui/shell/SidebarEntry.h"
#include "workspace/SidebarSelection.h"

#include <QAbstractListModel>
#include <QString>

#include <optional>
#include <vector>

namespace tallyvane {

// One line of the sidebar's list: a section header or a row the user can choose.
struct SidebarRow {
    enum class Kind { header, overview, provider, account };

    Kind kind = Kind::header;
    // A stable name per line ("sidebarSection.accounts", "sidebarRow.account.<id>"), for tests and for finding a
    // line again after the rows were rebuilt.
    QString name;
    // The header's title, "Overview", the provider's short name or the account's display name.
    QString title;
    // A provider's account count; empty when it has none.
    QString count;
    // An account's second line.
    QString caption;
    QString accessibleName;
    // What choosing the line selects; absent for headers.
    std::optional<SidebarSelection> tag;
    AIProvider provider = AIProvider::openAI;
    SyncStatus status = SyncStatus::current;

    bool operator==(const SidebarRow &) const = default;

    // The sidebar's lines, top to bottom: "Workspace" with the overview, "Providers" with the four providers and
    // their counts over every account, then (only when there are accounts) "Accounts" with those the query keeps.
    static std::vector<SidebarRow> rows(const std::vector<SidebarEntry> &accounts, const QString &query);
    static QString nameFor(const SidebarSelection &selection);
};

// The sidebar's lines for a list view. Drawing is the delegate's; the model only answers what each line says.
class SidebarModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        KindRole,
        CountRole,
        CaptionRole,
        ProviderRole,
        StatusRole,
        // True for the line whose context menu is open, so it can be marked while the selection stays elsewhere.
        MenuTargetRole,
    };

    explicit SidebarModel(QObject *parent = nullptr);

    // Replaces the lines. When only their contents changed, the rows stay (and with them the view's current row and
    // scroll position); a different set of lines resets the model.
    void setRows(std::vector<SidebarRow> rows);
    const std::vector<SidebarRow> &rows() const { return m_rows; }
    const SidebarRow *row(const QModelIndex &index) const;
    QModelIndex indexOf(const SidebarSelection &selection) const;
    QModelIndex indexOf(const QString &name) const;

    void setMenuTarget(const QString &name);
    const QString &menuTarget() const { return m_menuTarget; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    std::vector<SidebarRow> m_rows;
    QString m_menuTarget;
};

} // namespace tallyvane
