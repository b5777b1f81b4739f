/*
 * Paints sidebar lines from the rows of a SidebarModel. height gives each kind of line its height
 * from the fonts and metrics, layout places the line's parts within its current rectangle, and
 * paint fills the highlight, draws the rings and then the parts into those boxes. sizeHint and
 * paint look the row up through the model and give nothing for an index it does not resolve.
 * height and layout are static, so they need no delegate instance.
 */
#include "ui/shell/SidebarDelegate.h"

#include "ui/components/ProviderLogo.h"
#include "ui/shell/SidebarModel.h"
#include "ui/theme/Metrics.h"
#include "ui/theme/Palette.h"
#include "ui/theme/Symbol.h"
#include "ui/theme/Typography.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tallyvane {

namespace {

const QString kOverviewSymbol = QStringLiteral("rectangle.3.group.fill");

// The three fonts are rebuilt on each call, so height, layout and paint always measure and draw
// with the same text styles.
QFont headerFont()
{
    return Typography::font(TextStyle::caption, QFont::DemiBold);
}

QFont titleFont()
{
    return Typography::font(TextStyle::body);
}

QFont captionFont()
{
    return Typography::font(TextStyle::caption);
}

// A line of text in `box`, cut with "…" when it does not fit.
void drawElided(QPainter &painter, const QRect &box, const QString &text, const QFont &font, const QColor &color,
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    // A zero or negative width draws nothing; layout gives such boxes when the column is narrower
    // than the padding and the trailing parts.
    if (box.width() <= 0)
        return;
    painter.setFont(font);
    painter.setPen(color);
    // Text that fits is returned whole; otherwise it is cut at the end to the box width in this
    // font.
    const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, box.width());
    // TextSingleLine keeps any line break in the text from wrapping onto a second line.
    painter.drawText(box, int(alignment) | Qt::TextSingleLine, shown);
}

} // namespace

SidebarDelegate::SidebarDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

int SidebarDelegate::height(const SidebarRow &row)
{
    switch (row.kind) {
    case SidebarRow::Kind::header:
        return Metrics::kLineSpacing + QFontMetrics(headerFont()).height() + Metrics::kTightSpacing;
    case SidebarRow::Kind::overview:
    case SidebarRow::Kind::provider:
        // The vertical padding and tight spacing sit on both sides of the taller of logo and
        // title; with a 16 px logo and a 15 px high title font, the logo's 16 wins.
        return 2 * (kRowPaddingV + Metrics::kTightSpacing) + std::max(kLogoSize, QFontMetrics(titleFont()).height());
    case SidebarRow::Kind::account:
        // An account line stacks title, tight spacing and caption, and that block is compared with
        // the logo's height.
        return 2 * (kRowPaddingV + Metrics::kTightSpacing)
            + std::max(kLogoSize,
                QFontMetrics(titleFont()).height() + Metrics::kTightSpacing + QFontMetrics(captionFont()).height());
    }
    // Reached only for a kind outside the switch.
    return 0;
}

SidebarDelegate::Layout SidebarDelegate::layout(const SidebarRow &row, const QRect &rect)
{
    Layout result;
    const QRect content = rect.adjusted(kRowPaddingH, 0, -kRowPaddingH, 0);
    // A column no wider than twice the horizontal padding yields a Layout with every part empty.
    if (content.width() <= 0)
        return result;
    if (row.kind == SidebarRow::Kind::header) {
        // The line spacing above the header stays blank; paint aligns the text to the bottom of
        // this box.
        result.title = content.adjusted(0, Metrics::kLineSpacing, 0, -Metrics::kTightSpacing);
        return result;
    }

    const int middle = content.center().y();
    // Integer halving centres the icon: a 16 px logo on a line whose middle is y = 20 spans y = 12
    // to 27.
    result.icon = QRect(content.left(), middle - kLogoSize / 2, kLogoSize, kLogoSize);
    // QRect::right() is left + width − 1, so trailing starts one past the last pixel and parts are
    // cut off from the right.
    int trailing = content.right() + 1;
    if (row.kind == SidebarRow::Kind::provider && !row.count.isEmpty()) {
        // The count is a short number and never cut: its box is the text's fractional width rounded up.
        const int countWidth = static_cast<int>(std::ceil(QFontMetricsF(titleFont()).horizontalAdvance(row.count)));
        result.count = QRect(trailing - countWidth, content.top(), countWidth, content.height());
        trailing = result.count.left() - Metrics::kRowSpacing;
    } else if (row.kind == SidebarRow::Kind::account) {
        // 7 / 2 = 3, so the dot spans from three pixels above the middle to three below, at the
        // trailing edge.
        result.dot = QRect(
            trailing - kStatusDotDiameter, middle - kStatusDotDiameter / 2, kStatusDotDiameter, kStatusDotDiameter);
        trailing = result.dot.left() - Metrics::kRowSpacing;
    }
    const int textLeft = result.icon.right() + 1 + Metrics::kRowSpacing;
    // Clamped at zero so a crowded line gives an empty text box that drawElided skips rather than
    // a negative width.
    const int textWidth = std::max(0, trailing - textLeft);

    if (row.kind != SidebarRow::Kind::account) {
        // Overview and provider titles take the full content height and are centred by the paint
        // alignment.
        result.title = QRect(textLeft, content.top(), textWidth, content.height());
        return result;
    }
    const int titleHeight = QFontMetrics(titleFont()).height();
    const int captionHeight = QFontMetrics(captionFont()).height();
    // Title and caption are centred as one block: a 16 px title, 4 px tight spacing and 13 px
    // caption make 33 px, starting 16 above the middle.
    const int top = middle - (titleHeight + Metrics::kTightSpacing + captionHeight) / 2;
    result.title = QRect(textLeft, top, textWidth, titleHeight);
    result.caption = QRect(textLeft, top + titleHeight + Metrics::kTightSpacing, textWidth, captionHeight);
    return result;
}

QSize SidebarDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const SidebarModel *>(index.model());
    // An invalid index or one from another model gets a zero height.
    const SidebarRow *row = model ? model->row(index) : nullptr;
    // No width of its own: a line is as wide as the column, never wider.
    return QSize(0, row ? height(*row) : 0);
}

void SidebarDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const SidebarModel *>(index.model());
    const SidebarRow *row = model ? model->row(index) : nullptr;
    if (!row)
        return;
    // Saved here and restored on both exits, so the pen, brush, font and hints set below stay out
    // of the view's other painting.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    const Layout parts = layout(*row, option.rect);

    // Headers get neither highlight nor ring.
    if (row->kind == SidebarRow::Kind::header) {
        drawElided(
            *painter, parts.title, row->title, headerFont(), Palette::secondaryText(), Qt::AlignLeft | Qt::AlignBottom);
        painter->restore();
        return;
    }

    // Inset by kHighlightInset at the sides and half a pixel all round, so the antialiased edges
    // fall on pixel centres.
    const QRectF highlight = QRectF(option.rect).adjusted(kHighlightInset + 0.5, 0.5, -kHighlightInset - 0.5, -0.5);
    if (option.state & QStyle::State_Selected) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(Palette::withOpacity(Palette::accent(), 0.16));
        painter->drawRoundedRect(highlight, kHighlightRadius, kHighlightRadius);
    }
    // The row a context menu belongs to is ringed while the menu is open; the keyboard's row is ringed more faintly
    // while the list has focus.
    const bool menuTarget = index.data(SidebarModel::MenuTargetRole).toBool();
    const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
    // The ring needs both the item's focus state and the view itself focused, so a focused item in
    // an unfocused list shows none.
    const bool keyboardRow = (option.state & QStyle::State_HasFocus) && view && view->hasFocus();
    if (menuTarget || keyboardRow) {
        painter->setBrush(Qt::NoBrush);
        // The menu target wins when both apply: a full accent ring two pixels wide, otherwise a
        // 60% accent ring at the outline width.
        painter->setPen(QPen(menuTarget ? Palette::accent() : Palette::withOpacity(Palette::accent(), 0.6),
            menuTarget ? 2 : Metrics::kOutlineWidth));
        // The ring is drawn a further half pixel inside the highlight.
        painter->drawRoundedRect(highlight.adjusted(0.5, 0.5, -0.5, -0.5), kHighlightRadius, kHighlightRadius);
    }

    switch (row->kind) {
    case SidebarRow::Kind::overview:
        Symbol::paint(*painter, parts.icon, kOverviewSymbol, Palette::accent());
        drawElided(*painter, parts.title, row->title, titleFont(), Palette::text());
        break;
    case SidebarRow::Kind::provider:
        ProviderLogo::paint(*painter, parts.icon, row->provider, Palette::text());
        drawElided(*painter, parts.title, row->title, titleFont(), Palette::text());
        // Drawn without eliding, since layout sized the box to the full text.
        if (!row->count.isEmpty()) {
            painter->setFont(titleFont());
            painter->setPen(Palette::secondaryText());
            painter->drawText(parts.count, Qt::AlignRight | Qt::AlignVCenter, row->count);
        }
        break;
    case SidebarRow::Kind::account:
        // Account lines show the logo in the secondary colour, unlike provider lines.
        ProviderLogo::paint(*painter, parts.icon, row->provider, Palette::secondaryText());
        drawElided(*painter, parts.title, row->title, titleFont(), Palette::text());
        drawElided(*painter, parts.caption, row->caption, captionFont(), Palette::secondaryText());
        painter->setPen(Qt::NoPen);
        painter->setBrush(Palette::statusColor(row->status));
        // The dot is filled with the colour of the status aged in SidebarEntry::from.
        painter->drawEllipse(QRectF(parts.dot));
        break;
    // Headers returned earlier; this case keeps the switch complete.
    case SidebarRow::Kind::header:
        break;
    }
    painter->restore();
}

} // namespace tallyvane
