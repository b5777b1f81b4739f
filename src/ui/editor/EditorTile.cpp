/*
 * Draws a selectable tile as a checkable button whose children ignore the mouse. A click lands on
 * the button, runs the host's action and leaves the checked state as it was, so only setInput sets
 * the selection, the check mark and the name read aloud. The compact or tall form is fixed at
 * construction by whether the subtitle is empty, and it picks the layout, the padding and the look
 * that paintEvent uses.
 */
#include "ui/editor/EditorTile.h"

#include "ui/components/AccessibleRoles.h"
#include "ui/components/ProviderLogo.h"
#include "ui/components/ReaderText.h"
#include "ui/theme/Labels.h"
#include "ui/theme/Metrics.h"
#include "ui/theme/Palette.h"
#include "ui/theme/SymbolView.h"
#include "ui/theme/Typography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QVBoxLayout>

namespace tallyvane {

namespace {

// The look of the chosen tile: the compact provider tiles and the tall connection tiles differ slightly.
struct TileLook {
    qreal radius;
    qreal selectedFillOpacity;
    qreal selectedOutlineOpacity;
};
// Radii are in pixels and the opacities apply to the accent colour: the tall tile has a slightly
// larger corner and a lighter fill but a stronger outline than the compact one.
constexpr TileLook kCompactLook { .radius = 12, .selectedFillOpacity = 0.14, .selectedOutlineOpacity = 0.70 };
constexpr TileLook kTallLook { .radius = 13, .selectedFillOpacity = 0.13, .selectedOutlineOpacity = 0.75 };
// Unselected tiles are filled with the text colour at this opacity and are drawn without an
// outline.
constexpr qreal kIdleFillOpacity = 0.05;
constexpr int kTallMinimumHeight = 112;
constexpr int kCheckSize = 16;

} // namespace

// m_compact is declared before m_logo, so it is already set when the initializer picks the logo
// size, 22 for compact and 24 for tall.
EditorTile::EditorTile(const Input &input, std::function<void()> action, QWidget *parent)
    : QAbstractButton(parent)
    , m_compact(input.subtitle.isEmpty())
    , m_logo(new ProviderLogo({ input.logo, m_compact ? 22.0 : 24.0 }))
    , m_title(Labels::plain(QString(), TextStyle::subheadline, Palette::text(), QFont::DemiBold))
    , m_subtitle(Labels::plain(QString(), TextStyle::caption, Palette::secondaryText()))
    , m_check(new SymbolView(QStringLiteral("checkmark.circle.fill"), kCheckSize, Palette::accent()))
{
    // One of a choice of one: read as a radio button, not as the check box a checkable button would be.
    AccessibleRoles::setKind(this, AccessibleRoles::Kind::choiceOfOne);
    // Being checkable makes the button report a checked state; nextCheckState below keeps a click
    // from changing it.
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    m_title->setObjectName(QStringLiteral("tileTitle"));
    m_subtitle->setObjectName(QStringLiteral("tileSubtitle"));
    m_check->setObjectName(QStringLiteral("tileCheck"));
    // With the children transparent to the mouse, a press anywhere on the tile, over the logo or a
    // label too, reaches the button.
    for (QWidget *child : { static_cast<QWidget *>(m_logo), static_cast<QWidget *>(m_title),
             static_cast<QWidget *>(m_subtitle), static_cast<QWidget *>(m_check) })
        child->setAttribute(Qt::WA_TransparentForMouseEvents);

    const int padding = m_compact ? Metrics::kTilePadding : 12;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(Metrics::kPanelSpacing);
    auto *row = new QHBoxLayout;
    row->setSpacing(Metrics::kPanelSpacing);
    row->addWidget(m_logo);
    if (m_compact) {
        // Compact: the title sits on the logo's row.
        row->addWidget(m_title);
        // Unused here, but still owned by the tile.
        m_subtitle->setParent(this);
        // The subtitle is never shown in the compact form, even if a later input brings one.
        m_subtitle->hide();
    }
    row->addStretch(1);
    row->addWidget(m_check);
    column->addLayout(row);
    if (!m_compact) {
        m_title->setWordWrap(true);
        m_subtitle->setWordWrap(true);
        column->addWidget(m_title);
        column->addWidget(m_subtitle);
        column->addStretch(1);
        setMinimumHeight(kTallMinimumHeight);
    } else {
        // The compact title is set in the larger body size and keeps its DemiBold weight.
        Typography::apply(m_title, TextStyle::body, QFont::DemiBold);
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The action is moved into the lambda, and an empty std::function is skipped, so a tile
    // without an action does nothing on click.
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
    // setInput runs last, once the layout exists, to fill the texts and the selection.
    setInput(input);
}

void EditorTile::setInput(const Input &input)
{
    m_input = input;
    // The logo keeps the size chosen at construction and takes only the new provider.
    m_logo->setInput({ input.logo, m_logo->input().size });
    m_title->setText(input.title);
    m_subtitle->setText(input.subtitle);
    m_check->setVisible(input.isSelected);
    // Because clicks never change the checked state, this is where it comes to match isSelected.
    setChecked(input.isSelected);
    // For example, the title "Manual tracking" with the subtitle "Enter limits and reset windows"
    // is read as "Manual tracking, Enter limits and reset windows", while a compact tile is read
    // by its title alone.
    ReaderText::setName(
        this, input.subtitle.isEmpty() ? input.title : input.title + QStringLiteral(", ") + input.subtitle);
    // paintEvent draws from m_input, so the tile is repainted after every new input.
    update();
}

// Both hints are the layout's, so they follow the children and the padding.
QSize EditorTile::sizeHint() const
{
    return layout()->sizeHint();
}

QSize EditorTile::minimumSizeHint() const
{
    return layout()->minimumSize();
}

// Left empty so that a click never toggles the checked state; QAbstractButton calls this on a
// click before it emits clicked.
void EditorTile::nextCheckState()
{
    // The host's input alone decides the selection.
}

// The whole rectangle, padding included, counts as the button.
bool EditorTile::hitButton(const QPoint &position) const
{
    return rect().contains(position);
}

void EditorTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool selected = m_input.isSelected;
    const TileLook &look = m_compact ? kCompactLook : kTallLook;
    const QColor fill = selected ? Palette::withOpacity(Palette::accent(), look.selectedFillOpacity)
                                 : Palette::withOpacity(Palette::text(), kIdleFillOpacity);
    // The box is inset by half the outline width so that the stroke, which is centred on the path,
    // stays inside the widget.
    const qreal half = Metrics::kOutlineWidth / 2.0;
    const QRectF box = QRectF(rect()).adjusted(half, half, -half, -half);
    // While the tile is pressed, darker(108) divides the fill's brightness by 1.08.
    painter.setBrush(isDown() ? fill.darker(108) : fill);
    painter.setPen(selected
            ? QPen(Palette::withOpacity(Palette::accent(), look.selectedOutlineOpacity), Metrics::kOutlineWidth)
            : QPen(Qt::NoPen));
    painter.drawRoundedRect(box, look.radius, look.radius);
    // The focus ring is drawn one pixel inside the box with a radius one pixel smaller, in full
    // accent at 2 pixels, on top of any selection outline.
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Palette::accent(), 2));
        painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), look.radius - 1, look.radius - 1);
    }
}

} // namespace tallyvane
