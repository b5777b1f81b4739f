/*
 * Builds a read-only card for one account. Input::from turns a ProviderAccount into plain values:
 * name, provider, stored status, up to kShownWindows window lines and a relative update text. The
 * constructor lays these out once in a vertical stack. The card has no setInput, so showing
 * changed data means building a new card. Without a snapshot, the window lines and the update text
 * are replaced by one hint line.
 */
#include "ui/monitoring/AccountSummaryCard.h"

#include "domain/DisplayFormatters.h"
#include "store/ProviderAccount.h"
#include "ui/components/StatusBadge.h"
#include "ui/monitoring/MonitoringParts.h"
#include "ui/theme/ElidedLabel.h"
#include "ui/theme/Labels.h"
#include "ui/theme/Metrics.h"
#include "ui/theme/Palette.h"

#include <QBoxLayout>
#include <QLabel>

namespace tallyvane {

namespace {

constexpr int kSpacing = 10;
constexpr int kHeaderSpacing = 6;

} // namespace

AccountSummaryCard::Input AccountSummaryCard::Input::from(const ProviderAccount &account, Instant now)
{
    Input input;
    input.provider = account.provider();
    input.displayName = account.displayName();
    input.status = account.syncStatus();
    // Reads the snapshot once into a local, so the presence check and the window loop use the same
    // value.
    const std::optional<UsageSnapshot> snapshot = account.snapshot();
    input.hasSnapshot = snapshot.has_value();
    if (snapshot) {
        // The loop stops at whichever ends first. A snapshot with 5 windows gives 2 lines, one
        // with 1 window gives 1, and one with no windows gives none while hasSnapshot stays true.
        for (size_t index = 0; index < snapshot->windows.size() && index < size_t(kShownWindows); ++index) {
            const UsageWindow &window = snapshot->windows[index];
            input.windows.push_back({ window.title, DisplayFormatters::remaining(window) });
        }
    }
    // The update text is built even without a snapshot, but the constructor shows it only in the
    // snapshot branch.
    input.updatedText = QObject::tr("Updated %1").arg(DisplayFormatters::relative(account.lastRefreshAt(), now));
    return input;
}

AccountSummaryCard::AccountSummaryCard(const Input &input, QWidget *parent)
    : RoundedBox({ Palette::material(), Metrics::kCardRadius, Qt::transparent }, parent)
    , m_input(input)
{
    using namespace MonitoringParts;
    setObjectName(QStringLiteral("accountSummaryCard"));
    auto *stack = column(this, kSpacing);
    stack->setContentsMargins(
        Metrics::kCardPadding, Metrics::kCardPadding, Metrics::kCardPadding, Metrics::kCardPadding);

    auto *header = new QWidget;
    auto *headerRow = row(header, kHeaderSpacing);
    auto *name = symbolLabel(systemImage(input.provider), input.displayName, TextStyle::headline, Palette::text());
    name->setObjectName(QStringLiteral("name"));
    // Stretch 1 gives the name all spare width, which pushes the status badge to the right edge.
    headerRow->addWidget(name, 1);
    auto *badge = new StatusBadge({ input.status });
    badge->setObjectName(QStringLiteral("statusBadge"));
    headerRow->addWidget(badge, 0, Qt::AlignVCenter);
    stack->addWidget(header);

    auto *provider = Labels::plain(displayName(input.provider), TextStyle::caption, Palette::secondaryText());
    provider->setObjectName(QStringLiteral("provider"));
    stack->addWidget(provider);

    // hasSnapshot alone picks the branch; with a snapshot but no windows, the card shows only the
    // update line under the provider.
    if (!input.hasSnapshot) {
        auto *none = Labels::plain(
            tr("No snapshot yet — refresh or add manual data."), TextStyle::caption, Palette::secondaryText());
        none->setObjectName(QStringLiteral("noSnapshot"));
        none->setWordWrap(true);
        stack->addWidget(none);
    } else {
        for (const WindowLine &line : input.windows) {
            auto *lineWidget = new QWidget;
            lineWidget->setObjectName(QStringLiteral("windowLine"));
            auto *lineRow = row(lineWidget, kHeaderSpacing);
            lineRow->addWidget(elided(line.title, TextStyle::caption, Palette::text()), 1);
            lineRow->addWidget(Labels::plain(line.remaining, TextStyle::caption, Palette::secondaryText()));
            stack->addWidget(lineWidget);
        }
        auto *updated = Labels::plain(input.updatedText, TextStyle::caption2, Palette::tertiaryText());
        updated->setObjectName(QStringLiteral("updated"));
        stack->addWidget(updated);
    }
    // Taller than its contents (beside a taller card), it keeps them at the top.
    stack->addStretch(1);
    // Expanding horizontally lets cards placed side by side share the width of their row.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

} // namespace tallyvane
