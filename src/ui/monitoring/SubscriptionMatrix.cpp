/*
 * Draws the overview table as a rounded box holding a header row and a vertical list of row places
 * split by one-pixel dividers. Row::from turns an account into plain display values at a given
 * instant; setInput keeps exactly one place per row, hands each place its Row and, in madeAtOnce
 * mode, has it make its cells right away. In madeOnRequest mode laidItems exposes the places as
 * LazyItems instead, so their cells are made on request. makeRowContent builds one row's cells
 * with the same column helper and widths as the header, which keeps the columns aligned.
 */
#include "ui/monitoring/SubscriptionMatrix.h"

#include "domain/DisplayFormatters.h"
#include "store/ProviderAccount.h"
#include "ui/components/ContentButton.h"
#include "ui/components/PulseBadge.h"
#include "ui/monitoring/MatrixMetric.h"
#include "ui/monitoring/MatrixRowSlot.h"
#include "ui/monitoring/MonitoringParts.h"
#include "ui/monitoring/OverviewRules.h"
#include "ui/theme/ElidedLabel.h"
#include "ui/theme/Labels.h"
#include "ui/theme/Palette.h"

#include <QBoxLayout>
#include <QLabel>

#include <algorithm>

namespace tallyvane {

namespace {

constexpr int kRadius = 14;
constexpr qreal kOutlineOpacity = 0.08;
constexpr qreal kRowFillOpacity = 0.025;
constexpr int kPaddingH = 14;
constexpr int kHeaderPaddingV = 10;
constexpr int kRowPaddingV = 11;
constexpr int kNameSpacing = 2;
constexpr int kStatusSpacing = 3;

// Word wrap lets long captions break inside the fixed-width columns instead of widening them.
QLabel *caption2(const QString &text, const QColor &color, const char *name)
{
    QLabel *label = Labels::plain(text, TextStyle::caption2, color);
    label->setWordWrap(true);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// The four columns, shared by the header and the rows so they line up.
QHBoxLayout *columns(QWidget *parent, int paddingV)
{
    auto *layout = new QHBoxLayout(parent);
    layout->setContentsMargins(kPaddingH, paddingV, kPaddingH, paddingV);
    layout->setSpacing(SubscriptionMatrix::kColumnSpacing);
    return layout;
}

// Fixed-width cells get stretch 0; only the subscription column is added with stretch 1, so it
// alone absorbs changes in width.
void addFixed(QHBoxLayout *layout, QWidget *cell, int width)
{
    cell->setFixedWidth(width);
    layout->addWidget(cell, 0, Qt::AlignLeft | Qt::AlignVCenter);
}

} // namespace

SubscriptionMatrix::Row SubscriptionMatrix::Row::from(const ProviderAccount &account, Instant now)
{
    Row row;
    row.id = account.id();
    row.displayName = account.displayName();
    row.identityLine = shortName(account.provider()) + QStringLiteral(" · #") + account.shortIdentifier();
    // Only the windows and the source are read here, so the snapshot without its series is enough;
    // without a snapshot both window lists stay empty and the source stays unset.
    const std::optional<UsageSnapshot> &snapshot = account.snapshotWithoutSeries();
    if (snapshot) {
        row.shortTerm = snapshot->shortTermWindows();
        row.weekly = snapshot->weeklyWindows();
        row.source = snapshot->source;
    }
    row.pulse = account.pulse(now);
    row.status = account.effectiveSyncStatus(now);
    row.billingOnly = OverviewRules::isBillingOnly(snapshot);
    // With no snapshot the countdown is formatted from std::nullopt.
    row.resetText = DisplayFormatters::resetCountdown(snapshot ? snapshot->nextReset() : std::nullopt, now);
    return row;
}

SubscriptionMatrix::SubscriptionMatrix(const Input &input, Callbacks callbacks, RowCells cells, QWidget *parent)
    : RoundedBox({ Palette::material(), kRadius, Palette::withOpacity(Palette::text(), kOutlineOpacity) }, parent)
    , m_callbacks(std::move(callbacks))
    , m_cells(cells)
    , m_rowsLayout(nullptr)
{
    setObjectName(QStringLiteral("matrix"));
    auto *stack = MonitoringParts::column(this, 0);
    stack->addWidget(makeHeader());
    auto *rows = new QWidget;
    m_rowsLayout = new QVBoxLayout(rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    stack->addWidget(rows);
    // Expanding horizontally, so the table fills the width it is given.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // m_rows is still empty here, so this first call makes every place and divider.
    setInput(input);
}

QWidget *SubscriptionMatrix::makeHeader() const
{
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("matrixHeader"));
    auto *layout = columns(header, kHeaderPaddingV);
    const auto title = [](const QString &text) {
        return Labels::plain(text, TextStyle::caption, Palette::secondaryText(), QFont::DemiBold);
    };
    layout->addWidget(title(tr("Subscription")), 1);
    addFixed(layout, title(tr("Short term")), kMetricColumnWidth);
    addFixed(layout, title(tr("Weekly")), kMetricColumnWidth);
    addFixed(layout, title(tr("Pulse / status")), kStatusColumnWidth);
    return header;
}

void SubscriptionMatrix::setInput(const Input &input)
{
    // Rows are positional: a new input changes what each place shows, and only a change of length adds or takes
    // places (and the dividers between them) at the end, so an update never lays the whole list out again.
    const size_t count = input.rows.size();
    // The keyboard focus belongs to an account, not to a place: after a re-sort it moves to wherever that account
    // is now drawn, so Return still opens the account the user was on.
    QUuid focusedID;
    // Bounded by both sizes, so a mismatch between places and old rows cannot read past either
    // vector.
    for (size_t index = 0; index < m_rows.size() && index < m_input.rows.size(); ++index) {
        if (window()->focusWidget() == m_rows[index])
            focusedID = m_input.rows[index].id;
    }
    // Shrinking drops trailing places first: 5 rows down to 3 removes the places at indexes 4 and
    // 3.
    while (m_rows.size() > count) {
        // Deleted later: the row being clicked may be the one that goes.
        m_rows.back()->hide();
        m_rows.back()->deleteLater();
        m_rows.pop_back();
    }
    // One divider between each pair of rows: 4 rows need 3, and 0 rows need 0 rather than count -
    // 1 wrapping around as a size_t.
    const size_t dividers = count > 0 ? count - 1 : 0;
    while (m_dividers.size() > dividers) {
        // Dividers take no clicks, so they can be deleted right away.
        delete m_dividers.back();
        m_dividers.pop_back();
    }
    for (size_t index = 0; index < count; ++index) {
        if (index >= m_rows.size()) {
            // The divider goes in before the new place, keeping the layout as place, divider,
            // place and so on as the list grows.
            if (index > 0) {
                auto *line = new RoundedBox({ Palette::separator(), 0, Qt::transparent });
                line->setObjectName(QStringLiteral("divider"));
                line->setFixedHeight(1);
                m_rowsLayout->addWidget(line);
                line->show();
                m_dividers.push_back(line);
            }
            auto *place = new MatrixRowSlot;
            // The lambda keeps the place's index, not an id, so a click opens whichever row that
            // place shows now; the bounds check covers a place whose row was just dropped and that
            // still awaits deletion.
            connect(place, &QAbstractButton::clicked, this, [this, index] {
                if (m_callbacks.onSelect && index < m_input.rows.size())
                    m_callbacks.onSelect(m_input.rows[index].id);
            });
            m_rowsLayout->addWidget(place);
            place->show();
            // Tab walks the rows as they are drawn.
            if (index > 0)
                setTabOrder(m_rows.back(), place);
            m_rows.push_back(place);
        }
        // Each place receives its row on every call, new or not.
        m_rows[index]->setRow(input.rows[index]);
        if (m_cells == RowCells::madeAtOnce)
            m_rows[index]->makeContent();
    }
    // Stored only after the loop: the focus search below and the click lambdas read rows from
    // m_input.
    m_input = input;
    if (!focusedID.isNull()) {
        const auto found = std::find_if(
            m_input.rows.begin(), m_input.rows.end(), [&focusedID](const Row &row) { return row.id == focusedID; });
        if (found != m_input.rows.end())
            m_rows[size_t(found - m_input.rows.begin())]->setFocus(Qt::OtherFocusReason);
    }
}

ContentButton *SubscriptionMatrix::rowButton(int index) const
{
    // at() throws std::out_of_range for an index outside the places.
    return m_rows.at(size_t(index));
}

int SubscriptionMatrix::madeRowCount() const
{
    // Counts only the places whose cells exist right now; in madeOnRequest mode this can be fewer
    // than rowCount().
    return int(std::count_if(m_rows.begin(), m_rows.end(), [](const MatrixRowSlot *row) { return row->hasContent(); }));
}

std::vector<LazyItem *> SubscriptionMatrix::laidItems() const
{
    // Empty when cells are made at once, or while the matrix is hidden.
    if (m_cells != RowCells::madeOnRequest || isHidden())
        return {};
    return std::vector<LazyItem *>(m_rows.begin(), m_rows.end());
}

QWidget *SubscriptionMatrix::makeRowContent(const Row &row)
{
    // A faint, square-cornered tint of the text colour behind the row's four cells.
    auto *content = new RoundedBox(RoundedBox::tinted(Palette::text(), kRowFillOpacity, 0));
    auto *layout = columns(content, kRowPaddingV);

    auto *subscription = new QWidget;
    auto *names = MonitoringParts::column(subscription, kNameSpacing);
    auto *name = MonitoringParts::elided(row.displayName, TextStyle::subheadline, Palette::text(), QFont::DemiBold);
    name->setObjectName(QStringLiteral("displayName"));
    names->addWidget(name);
    names->addWidget(caption2(row.identityLine, Palette::secondaryText(), "identity"));
    layout->addWidget(subscription, 1, Qt::AlignVCenter);

    auto *shortTerm = new MatrixMetric(row.shortTerm);
    shortTerm->setObjectName(QStringLiteral("shortTerm"));
    addFixed(layout, shortTerm, kMetricColumnWidth);
    auto *weekly = new MatrixMetric(row.weekly);
    weekly->setObjectName(QStringLiteral("weekly"));
    addFixed(layout, weekly, kMetricColumnWidth);

    auto *status = new QWidget;
    auto *statusStack = MonitoringParts::column(status, kStatusSpacing);
    auto *pulse = new PulseBadge({ row.pulse });
    pulse->setObjectName(QStringLiteral("pulseBadge"));
    statusStack->addWidget(pulse, 0, Qt::AlignLeft);
    statusStack->addWidget(caption2(title(row.status), Palette::statusColor(row.status), "status"));
    // The source and billing-only lines appear only when set; the status and reset lines are
    // always present.
    if (row.source)
        statusStack->addWidget(caption2(title(*row.source), Palette::secondaryText(), "source"));
    if (row.billingOnly)
        statusStack->addWidget(caption2(tr("Billing only"), Palette::secondaryText(), "billingOnly"));
    statusStack->addWidget(caption2(row.resetText, Palette::secondaryText(), "reset"));
    addFixed(layout, status, kStatusColumnWidth);
    return content;
}

} // namespace tallyvane
