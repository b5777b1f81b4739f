/*
 * Shows one horizon of an account in the matrix. The static content() turns the windows into
 * texts: a line for each of the first kShownWindows windows, and a "+N more" count for the rest.
 * The constructor renders those texts as a dot with the used amount, the limit beneath it, and the
 * count last. With no windows it shows a dash that screen readers announce as "None". The widget
 * is built once and has no update path.
 */
#include "ui/monitoring/MatrixMetric.h"

#include "domain/DisplayFormatters.h"
#include "ui/components/PulseDot.h"
#include "ui/monitoring/MonitoringParts.h"
#include "ui/theme/Labels.h"
#include "ui/theme/Palette.h"

#include <QBoxLayout>
#include <QLabel>

namespace tallyvane {

namespace {

constexpr int kLineSpacing = 3;
constexpr int kDotSpacing = 5;

// Turns on word wrap and returns the same label so it can wrap a label where it is made.
QLabel *wrapped(QLabel *label)
{
    label->setWordWrap(true);
    return label;
}

} // namespace

QString MatrixMetric::emptyText()
{
    return QStringLiteral("—");
}

MatrixMetric::Content MatrixMetric::content(const std::vector<UsageWindow> &windows)
{
    Content result;
    // The loop stops at the smaller of the window count and kShownWindows.
    for (size_t index = 0; index < windows.size() && index < size_t(kShownWindows); ++index) {
        const UsageWindow &window = windows[index];
        // A window without a limit gets "No limit" in place of "of …".
        result.lines.push_back({ window.health(), DisplayFormatters::metric(window.used, window.unit),
            window.limit ? tr("of %1").arg(DisplayFormatters::metric(window.limit, window.unit)) : tr("No limit") });
    }
    // Five windows make three lines and "+2 more". Exactly three windows make no count at all.
    if (windows.size() > size_t(kShownWindows))
        result.moreText = tr("+%1 more").arg(windows.size() - kShownWindows);
    return result;
}

MatrixMetric::MatrixMetric(const std::vector<UsageWindow> &windows, QWidget *parent)
    : QWidget(parent)
{
    auto *stack = MonitoringParts::column(this, kLineSpacing);
    if (windows.empty()) {
        auto *dash = Labels::plain(emptyText(), TextStyle::body, Palette::tertiaryText());
        dash->setObjectName(QStringLiteral("empty"));
        // Screen readers get the word "None" instead of the dash character.
        dash->setAccessibleName(tr("None"));
        stack->addWidget(dash);
        // Returns early so an empty list never reaches content().
        return;
    }
    const Content shown = content(windows);
    for (const Line &line : shown.lines) {
        auto *head = new QWidget;
        auto *row = MonitoringParts::row(head, kDotSpacing);
        row->addWidget(new PulseDot({ line.health }), 0, Qt::AlignVCenter);
        auto *used = wrapped(Labels::plain(line.usedText, TextStyle::caption, Palette::text(), QFont::DemiBold));
        used->setObjectName(QStringLiteral("used"));
        row->addWidget(used, 1);
        stack->addWidget(head);
        auto *limit = wrapped(Labels::plain(line.limitText, TextStyle::caption2, Palette::secondaryText()));
        limit->setObjectName(QStringLiteral("limit"));
        stack->addWidget(limit);
    }
    if (shown.moreText) {
        auto *more = wrapped(Labels::plain(*shown.moreText, TextStyle::caption2, Palette::secondaryText()));
        more->setObjectName(QStringLiteral("more"));
        stack->addWidget(more);
    }
}

} // namespace tallyvane
