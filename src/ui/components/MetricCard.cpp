/*
 * MetricCard shows one usage window as a card: a title with a unit symbol, the amount used or a
 * note that none is known, a bar with the limit and what remains, a reset countdown and an
 * optional note. content() is a pure step that turns the window and a moment into every text, the
 * bar share and which value block shows. The constructor builds every widget once, in one fixed
 * stack, and ends by calling setInput(). setInput() can be called again at any time: it reruns
 * content() and only sets texts, colours and visibility, so no widget is ever added or removed.
 */
#include "ui/components/MetricCard.h"

#include "domain/DisplayFormatters.h"
#include "domain/QuotaMath.h"
#include "ui/components/ReaderText.h"
#include "ui/theme/ElidedLabel.h"
#include "ui/theme/ElidedNote.h"
#include "ui/theme/Labels.h"
#include "ui/theme/LinearBar.h"
#include "ui/theme/Metrics.h"
#include "ui/theme/Palette.h"
#include "ui/theme/SymbolView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tallyvane {

namespace {

constexpr int kUnitSymbolSize = 15;
constexpr int kResetSymbolSize = 12;
constexpr int kValueBlockSpacing = 6;

// A thin rule between the values and the reset row, held at the outline width in height.
QWidget *divider(QWidget *parent)
{
    auto *line = new RoundedBox(RoundedBox::Look { Palette::separator(), 0, Qt::transparent }, parent);
    line->setFixedHeight(Metrics::kOutlineWidth);
    return line;
}

} // namespace

// Each unit maps to one symbol name for the header's SymbolView.
QString MetricCard::unitIcon(UsageUnit unit)
{
    switch (unit) {
    case UsageUnit::messages:
        return QStringLiteral("message.fill");
    case UsageUnit::requests:
        return QStringLiteral("arrow.up.right.circle.fill");
    case UsageUnit::tokens:
        return QStringLiteral("textformat.123");
    case UsageUnit::credits:
        return QStringLiteral("creditcard.fill");
    case UsageUnit::dollars:
        return QStringLiteral("dollarsign.circle.fill");
    case UsageUnit::items:
        return QStringLiteral("square.grid.2x2.fill");
    }
    // Reached only by a value outside the listed units; it falls back to the same grid symbol as
    // items.
    return QStringLiteral("square.grid.2x2.fill");
}

QString MetricCard::unavailableText()
{
    return tr("Not available from provider");
}

QString MetricCard::limitMissingText()
{
    return tr("Limit not reported");
}

MetricCard::Content MetricCard::content(const UsageWindow &window, Instant now)
{
    Content result;
    result.title = window.title;
    result.unitSymbol = unitIcon(window.unit);
    // When window.used tests false, valueBlock keeps Content's default and no used text is set; a
    // limit alone never brings in a bar.
    if (window.used) {
        result.usedText = DisplayFormatters::metric(window.used, window.unit);
        result.valueBlock = window.limit ? ValueBlock::valueWithBar : ValueBlock::valueWithoutLimit;
    }
    if (result.valueBlock == ValueBlock::valueWithBar) {
        // A window whose progress() gives no value shows an empty bar rather than hiding it.
        result.progress = window.progress().value_or(0);
        // The red follows used against limit, even when the provider's own remaining figure says otherwise.
        result.overLimit = QuotaMath::isOverLimit(window.used, window.limit);
        result.limitText = tr("of %1").arg(DisplayFormatters::metric(window.limit, window.unit));
        result.remainingText = DisplayFormatters::remaining(window);
    }
    // The countdown text is always set, whether or not a reset moment is known; only the date
    // beside it depends on resetAt.
    result.resetText = DisplayFormatters::resetCountdown(window.resetAt, now);
    if (window.resetAt)
        result.resetDateText = DisplayFormatters::dateTime(window.resetAt);
    result.note = window.note;
    return result;
}

MetricCard::MetricCard(const Input &input, QWidget *parent)
    : RoundedBox(RoundedBox::material(Metrics::kCardRadius), parent)
    , m_title(new ElidedLabel(QString(), this))
    , m_unitSymbol(new SymbolView(QString(), kUnitSymbolSize, Palette::secondaryText(), this))
    , m_unavailable(Labels::plain(unavailableText(), TextStyle::body, Palette::secondaryText()))
    , m_used(Labels::plain(QString(), TextStyle::title2, Palette::text(), QFont::DemiBold))
    , m_limitMissing(Labels::plain(limitMissingText(), TextStyle::caption, Palette::secondaryText()))
    , m_bar(new LinearBar(this))
    , m_limitRow(new QWidget(this))
    , m_limit(Labels::plain(QString(), TextStyle::caption, Palette::secondaryText()))
    , m_remaining(Labels::plain(QString(), TextStyle::caption, Palette::secondaryText()))
    , m_reset(Labels::plain(QString(), TextStyle::caption, Palette::secondaryText()))
    , m_resetDate(Labels::plain(QString(), TextStyle::caption, Palette::secondaryText()))
    , m_note(new ElidedNote(QString(), ElidedNote::kDefaultMaxLines, this))
{
    m_title->setObjectName(QStringLiteral("title"));
    m_unitSymbol->setObjectName(QStringLiteral("unitSymbol"));
    m_unavailable->setObjectName(QStringLiteral("unavailable"));
    m_used->setObjectName(QStringLiteral("used"));
    m_limitMissing->setObjectName(QStringLiteral("limitMissing"));
    m_bar->setObjectName(QStringLiteral("bar"));
    m_limit->setObjectName(QStringLiteral("limit"));
    m_remaining->setObjectName(QStringLiteral("remaining"));
    m_reset->setObjectName(QStringLiteral("reset"));
    m_resetDate->setObjectName(QStringLiteral("resetDate"));
    m_note->setObjectName(QStringLiteral("note"));
    Typography::apply(m_title, TextStyle::headline);
    Typography::apply(m_note, TextStyle::caption2);
    Labels::setColor(m_note, Palette::tertiaryText());
    // The symbol's accessible name is cleared, so the card is announced by the title text alone.
    m_unitSymbol->setAccessibleName(QString());

    auto *header = new QHBoxLayout;
    // The title takes all spare width (stretch 1), so only the title gives way while the symbol
    // keeps its fixed size.
    header->addWidget(m_title, 1, Qt::AlignBaseline);
    header->addWidget(m_unitSymbol, 0, Qt::AlignVCenter);

    auto *limitRow = new QHBoxLayout(m_limitRow);
    limitRow->setContentsMargins(0, 0, 0, 0);
    limitRow->addWidget(m_limit);
    // The stretch pushes the remaining figure against the right edge, opposite the limit.
    limitRow->addStretch(1);
    limitRow->addWidget(m_remaining);

    auto *valueBlock = new QVBoxLayout;
    valueBlock->setSpacing(kValueBlockSpacing);
    // All five value widgets sit in the layout at once; setInput() shows the ones that suit the
    // window and hides the rest.
    valueBlock->addWidget(m_unavailable);
    valueBlock->addWidget(m_used);
    valueBlock->addWidget(m_limitMissing);
    valueBlock->addWidget(m_bar);
    valueBlock->addWidget(m_limitRow);

    auto *resetRow = new QHBoxLayout;
    resetRow->setSpacing(Metrics::kBadgeSymbolSpacing);
    auto *resetSymbol = new SymbolView(QStringLiteral("arrow.clockwise"), kResetSymbolSize, Palette::secondaryText());
    resetSymbol->setObjectName(QStringLiteral("resetSymbol"));
    resetRow->addWidget(resetSymbol);
    resetRow->addWidget(m_reset);
    resetRow->addStretch(1);
    resetRow->addWidget(m_resetDate);

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(
        Metrics::kCardPadding, Metrics::kCardPadding, Metrics::kCardPadding, Metrics::kCardPadding);
    stack->setSpacing(Metrics::kStackSpacing);
    stack->addLayout(header);
    stack->addLayout(valueBlock);
    auto *line = divider(this);
    line->setObjectName(QStringLiteral("divider"));
    stack->addWidget(line);
    stack->addLayout(resetRow);
    stack->addWidget(m_note);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Called only after every widget is in a layout, so the first input shows and hides widgets
    // that are already placed.
    setInput(input);
}

void MetricCard::setInput(const Input &input)
{
    m_input = input;
    // Texts are set even on hidden widgets, so a widget that becomes visible on a later input
    // never shows stale text.
    const Content shown = content(input.window, input.now);
    m_title->setText(shown.title);
    ReaderText::setName(m_title, shown.title);
    m_unitSymbol->setSymbol(shown.unitSymbol);

    // The three cases: unavailable shows only the unavailable note; valueWithoutLimit shows the
    // used amount and the missing-limit note; valueWithBar shows the used amount, the bar and the
    // limit row.
    const bool hasValue = shown.valueBlock != ValueBlock::unavailable;
    const bool hasBar = shown.valueBlock == ValueBlock::valueWithBar;
    m_unavailable->setVisible(!hasValue);
    m_used->setVisible(hasValue);
    m_used->setText(shown.usedText);
    m_limitMissing->setVisible(shown.valueBlock == ValueBlock::valueWithoutLimit);
    m_bar->setVisible(hasBar);
    m_limitRow->setVisible(hasBar);
    m_bar->setValue(shown.progress);
    // The bar and the remaining figure both turn red together when overLimit is set, and go back
    // to accent and secondary colours when it is not.
    m_bar->setTint(shown.overLimit ? Palette::red() : Palette::accent());
    m_limit->setText(shown.limitText);
    m_remaining->setText(shown.remainingText);
    Labels::setColor(m_remaining, shown.overLimit ? Palette::red() : Palette::secondaryText());

    m_reset->setText(shown.resetText);
    // The reset date and the note hide when their optional is empty, and are then given an empty
    // string.
    m_resetDate->setVisible(shown.resetDateText.has_value());
    m_resetDate->setText(shown.resetDateText.value_or(QString()));
    m_note->setVisible(shown.note.has_value());
    m_note->setText(shown.note.value_or(QString()));
}

} // namespace tallyvane
