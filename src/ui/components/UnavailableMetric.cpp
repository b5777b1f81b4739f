/*
 * Builds a grey tinted tile with a fixed minus-circle symbol beside a title and a wrapped message,
 * and keeps both labels in step with the Input it is given. The constructor creates the labels
 * empty, lays them out, and only then calls setInput, so construction and later updates fill the
 * text the same way.
 */
#include "ui/components/UnavailableMetric.h"

#include "ui/theme/Labels.h"
#include "ui/theme/Metrics.h"
#include "ui/theme/Palette.h"
#include "ui/theme/SymbolView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tallyvane {

namespace {

// Edge length of the symbol, which the row centres vertically beside the two text lines.
constexpr int kSymbolSize = 16;

} // namespace

UnavailableMetric::UnavailableMetric(const Input &input, QWidget *parent)
    : RoundedBox(
        RoundedBox::tinted(Palette::secondaryText(), Palette::kPlaceholderFillOpacity, Metrics::kTileRadius), parent)
    , m_title(Labels::plain(QString(), TextStyle::caption, Palette::text(), QFont::Medium))
    // Measured from one shaping of its text: a card asks this height many times while it settles.
    , m_message(Labels::wrapped(QString(), TextStyle::caption2, Palette::secondaryText()))
{
    m_title->setObjectName(QStringLiteral("title"));
    m_message->setObjectName(QStringLiteral("message"));
    auto *symbol = new SymbolView(QStringLiteral("minus.circle"), kSymbolSize, Palette::secondaryText());
    symbol->setObjectName(QStringLiteral("symbol"));

    auto *texts = new QVBoxLayout;
    texts->setSpacing(Metrics::kTightSpacing);
    // The two lines stay together, centred in the tile's height.
    texts->addStretch(1);
    texts->addWidget(m_title);
    texts->addWidget(m_message);
    texts->addStretch(1);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(Metrics::kTilePadding, Metrics::kTilePadding, Metrics::kTilePadding, Metrics::kTilePadding);
    row->setSpacing(Metrics::kRowSpacing);
    row->addWidget(symbol, 0, Qt::AlignVCenter);
    row->addLayout(texts, 1);
    // The tile never shrinks below kMinimumHeight, even when both texts are short or empty.
    setMinimumHeight(kMinimumHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setInput(input);
}

// Stores the input so that input() returns it, then replaces both label texts. An empty title or
// message blanks that label but leaves it in the layout.
void UnavailableMetric::setInput(const Input &input)
{
    m_input = input;
    m_title->setText(input.title);
    m_message->setText(input.message);
}

} // namespace tallyvane
