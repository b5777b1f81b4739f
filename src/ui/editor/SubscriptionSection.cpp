/*
 * Builds the subscription block: a heading, a note, a grid with one EditorTile per AIProvider
 * case, and the account label field. Choosing a tile calls onChooseProvider, and typing a label
 * calls onEdit. The host pushes state back through setInput, which marks as selected the tile
 * whose provider equals form.provider. The grid reflows on each resize: columnsFor turns the width
 * into a column count, and placeTiles moves the tiles only when that count changes.
 */
#include "ui/editor/SubscriptionSection.h"

#include "ui/editor/EditorTile.h"
#include "ui/theme/Labels.h"
#include "ui/theme/Metrics.h"
#include "ui/theme/Palette.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace tallyvane {

SubscriptionSection::SubscriptionSection(Callbacks callbacks, QWidget *parent)
    : QWidget(parent)
    , m_callbacks(std::move(callbacks))
    , m_grid(new QGridLayout)
    , m_label(EditorWidgets::textField(
          QStringLiteral("Account label"), QStringLiteral("accountLabelField"), QStringLiteral("Personal, Work, Team")))
{
    setObjectName(QStringLiteral("subscriptionSection"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Metrics::kLineSpacing);

    auto *heading = Labels::plain(QStringLiteral("Subscription"), TextStyle::title3, Palette::text(), QFont::Bold);
    heading->setObjectName(QStringLiteral("subscriptionHeading"));
    column->addWidget(heading);
    column->addWidget(EditorWidgets::note(QStringLiteral("Connect one provider account at a time. Everything else is "
                                                         "discovered from the connection when the provider supports "
                                                         "it."),
        QStringLiteral("subscriptionNote")));

    m_grid->setHorizontalSpacing(kTileGap);
    m_grid->setVerticalSpacing(kTileGap);
    for (const AIProvider provider : allCases<AIProvider>()) {
        // Tiles start unselected; setInput sets the selection. The provider is captured by value,
        // so each tile reports its own provider.
        auto *tile = new EditorTile({ provider, shortName(provider), QString(), false }, [this, provider] {
            if (m_callbacks.onChooseProvider)
                m_callbacks.onChooseProvider(provider);
        });
        tile->setObjectName(QStringLiteral("providerTile.") + rawValue(provider));
        m_tiles.push_back(tile);
    }
    placeTiles(static_cast<int>(m_tiles.size()));
    column->addLayout(m_grid);

    Typography::apply(m_label, TextStyle::title3);
    column->addWidget(
        EditorWidgets::fieldTitle(QStringLiteral("Account label"), m_label, QStringLiteral("accountLabelTitle")));
    column->addWidget(m_label);
    // onEdit receives a function that writes the form, not the text itself. The text is captured
    // by value, so the change does not depend on the signal's argument.
    connect(m_label, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_callbacks.onEdit)
            m_callbacks.onEdit([text](EditorForm &form) { form.label = text; });
    });
}

int SubscriptionSection::columnsFor(int width)
{
    // n columns need n*min + (n-1)*gap pixels; adding one gap to the width and dividing by min+gap
    // gives the largest such n. Width 278 gives 286/143 = 2, and width 277 gives 285/143 = 1. Zero
    // or negative widths still give 1.
    return std::max(1, (width + kTileGap) / (kTileMinimumWidth + kTileGap));
}

void SubscriptionSection::placeTiles(int columns)
{
    // More columns than tiles would leave empty stretched columns, so the count is held to the
    // tile count.
    columns = std::clamp(columns, 1, static_cast<int>(m_tiles.size()));
    // m_columns starts at 0, so the first call always places the tiles. Later resizes within the
    // same count leave the grid untouched.
    if (columns == m_columns)
        return;
    m_columns = columns;
    // Every tile is taken out and put back in row-major order. With 3 columns, index 5 lands at
    // row 1, column 2.
    for (EditorTile *tile : m_tiles)
        m_grid->removeWidget(tile);
    for (int index = 0; index < static_cast<int>(m_tiles.size()); ++index)
        m_grid->addWidget(m_tiles[index], index / columns, index % columns);
    // Stretch is reset for every possible column. Columns left over from a wider layout drop to 0
    // and take no space.
    for (int column = 0; column < static_cast<int>(m_tiles.size()); ++column)
        m_grid->setColumnStretch(column, column < columns ? 1 : 0);
}

void SubscriptionSection::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The count comes from the new width after the base class has handled the event.
    placeTiles(columnsFor(event->size().width()));
}

void SubscriptionSection::setInput(const EditorSectionInput &input)
{
    // This relies on m_tiles being in the order of allCases<AIProvider>(), as the constructor
    // built them.
    for (size_t index = 0; index < m_tiles.size(); ++index) {
        const AIProvider provider = allCases<AIProvider>()[index];
        m_tiles[index]->setInput({ provider, shortName(provider), QString(), input.form.provider == provider });
    }
    EditorWidgets::showText(m_label, input.form.label);
}

} // namespace tallyvane
