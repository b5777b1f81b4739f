/*
 * Builds the sidebar's flat list of lines from account entries and serves it to a list view. rows
 * lays out a Workspace section with the overview, a Providers section with one line per provider
 * and, when any account exists, an Accounts section filtered by the query. setRows matches the new
 * lines against the shown ones by name: a different sequence resets the model, the same sequence
 * signals only the lines whose contents changed, avoiding a reset. Names are also the key for
 * indexOf and for the context menu target.
 */
#include "ui/shell/SidebarModel.h"

#include "ui/shell/SidebarRules.h"

#include <algorithm>

namespace tallyvane {

namespace {

// Headers get no tag, so no selection maps to them.
SidebarRow header(const QString &title, const QString &name)
{
    SidebarRow row;
    row.kind = SidebarRow::Kind::header;
    row.name = name;
    row.title = title;
    row.accessibleName = title;
    return row;
}

} // namespace

// A name depends only on the selection, so a provider's or account's line keeps it across
// rebuilds, e.g. "sidebarRow.account." followed by the id without braces.
QString SidebarRow::nameFor(const SidebarSelection &selection)
{
    switch (selection.kind) {
    case SidebarSelection::Kind::overview:
        return QStringLiteral("sidebarRow.overview");
    case SidebarSelection::Kind::provider:
        return QStringLiteral("sidebarRow.provider.") + rawValue(selection.provider);
    case SidebarSelection::Kind::account:
        return QStringLiteral("sidebarRow.account.") + selection.accountID.toString(QUuid::WithoutBraces);
    }
    // Reached only for a kind outside the switch.
    return {};
}

// The order is fixed: Workspace header, overview, Providers header, the provider lines, then the
// Accounts header and the accounts.
std::vector<SidebarRow> SidebarRow::rows(const std::vector<SidebarEntry> &accounts, const QString &query)
{
    std::vector<SidebarRow> result;
    result.push_back(header(SidebarModel::tr("Workspace"), QStringLiteral("sidebarSection.workspace")));
    SidebarRow overview;
    overview.kind = Kind::overview;
    overview.tag = SidebarSelection::overview();
    overview.name = nameFor(*overview.tag);
    overview.title = SidebarModel::tr("Overview");
    overview.accessibleName = overview.title;
    result.push_back(overview);

    // Counts cover every account, whatever the search hides.
    result.push_back(header(SidebarModel::tr("Providers"), QStringLiteral("sidebarSection.providers")));
    // Every provider gets a line, including one with no accounts.
    for (const AIProvider provider : allCases<AIProvider>()) {
        const int count = SidebarRules::providerCount(accounts, provider);
        SidebarRow row;
        row.kind = Kind::provider;
        row.tag = SidebarSelection::ofProvider(provider);
        row.name = nameFor(*row.tag);
        row.title = shortName(provider);
        row.count = SidebarRules::providerCountText(count);
        row.accessibleName = SidebarRules::providerAccessibleName(provider, count);
        row.provider = provider;
        result.push_back(row);
    }

    // With no accounts the Accounts header is left out as well; a query that hides every account
    // still leaves the header.
    if (accounts.empty())
        return result;
    result.push_back(header(SidebarModel::tr("Accounts"), QStringLiteral("sidebarSection.accounts")));
    for (const SidebarEntry &entry : SidebarRules::filtered(accounts, query)) {
        SidebarRow row;
        row.kind = Kind::account;
        row.tag = SidebarSelection::ofAccount(entry.id);
        row.name = nameFor(*row.tag);
        row.title = entry.displayName;
        row.caption = SidebarRules::caption(entry);
        row.accessibleName = SidebarRules::accountAccessibleName(entry);
        row.provider = entry.provider;
        row.status = entry.effectiveSyncStatus;
        result.push_back(row);
    }
    return result;
}

SidebarModel::SidebarModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void SidebarModel::setRows(std::vector<SidebarRow> rows)
{
    // Both ranges are passed, so lists of different lengths also count as different.
    const bool sameLines = std::equal(m_rows.begin(), m_rows.end(), rows.begin(), rows.end(),
        [](const SidebarRow &a, const SidebarRow &b) { return a.name == b.name; });
    if (!sameLines) {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
        return;
    }
    // The same lines in the same order: report only those whose contents changed.
    for (size_t index = 0; index < rows.size(); ++index) {
        // Rows are compared whole; unchanged lines send no signal.
        if (m_rows[index] == rows[index])
            continue;
        m_rows[index] = std::move(rows[index]);
        const QModelIndex changed = this->index(static_cast<int>(index));
        // One signal per changed line with no roles listed, so every role of it is read again.
        emit dataChanged(changed, changed);
    }
}

const SidebarRow *SidebarModel::row(const QModelIndex &index) const
{
    // Out-of-range rows and indexes from other models give null, so callers can pass any index.
    if (!index.isValid() || index.model() != this || index.row() < 0 || index.row() >= rowCount())
        return nullptr;
    return &m_rows[static_cast<size_t>(index.row())];
}

QModelIndex SidebarModel::indexOf(const SidebarSelection &selection) const
{
    return indexOf(SidebarRow::nameFor(selection));
}

QModelIndex SidebarModel::indexOf(const QString &name) const
{
    const auto found
        = std::find_if(m_rows.begin(), m_rows.end(), [&name](const SidebarRow &row) { return row.name == name; });
    // A name no line has gives an invalid index.
    return found == m_rows.end() ? QModelIndex() : index(static_cast<int>(found - m_rows.begin()));
}

void SidebarModel::setMenuTarget(const QString &name)
{
    // The same target again needs no repaint.
    if (m_menuTarget == name)
        return;
    // Both the old and the new target are signalled, so one ring disappears and the other appears;
    // a target with no line is skipped.
    const QModelIndex before = indexOf(m_menuTarget);
    m_menuTarget = name;
    const QModelIndex after = indexOf(m_menuTarget);
    for (const QModelIndex &changed : { before, after }) {
        if (changed.isValid())
            emit dataChanged(changed, changed, { MenuTargetRole });
    }
}

int SidebarModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: only the root has rows.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant SidebarModel::data(const QModelIndex &index, int role) const
{
    const SidebarRow *line = row(index);
    if (!line)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return line->title;
    case Qt::AccessibleTextRole:
        return line->accessibleName;
    case Qt::AccessibleDescriptionRole:
        // A line without a caption gives no description rather than an empty string.
        return line->caption.isEmpty() ? QVariant() : QVariant(line->caption);
    case NameRole:
        return line->name;
    case KindRole:
        return static_cast<int>(line->kind);
    case CountRole:
        return line->count;
    case CaptionRole:
        return line->caption;
    case ProviderRole:
        return static_cast<int>(line->provider);
    case StatusRole:
        return static_cast<int>(line->status);
    case MenuTargetRole:
        // An empty target matches no line, so clearing it removes every menu ring.
        return !m_menuTarget.isEmpty() && line->name == m_menuTarget;
    default:
        return {};
    }
}

Qt::ItemFlags SidebarModel::flags(const QModelIndex &index) const
{
    const SidebarRow *line = row(index);
    // Headers can be neither selected nor reached with the arrow keys.
    if (!line || line->kind == SidebarRow::Kind::header)
        return Qt::NoItemFlags;
    // Every other line is enabled, selectable and a leaf.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

} // namespace tallyvane
