#pragma once

#include <QRect>
#include <QStyledItemDelegate>

namespace tallyvane {

struct SidebarRow;

// Draws the sidebar's lines. Every part is placed from the line's current rectangle, so the count and the status
// dot stay at the trailing edge and the texts elide with "…" at whatever width the column has.
class SidebarDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int kLogoSize = 16;
    static constexpr int kStatusDotDiameter = 7;
    static constexpr int kRowPaddingH = 8;
    static constexpr int kRowPaddingV = 2;
    // The highlight is inset from the column's edges and rounded, like the rows of a sidebar.
    static constexpr int kHighlightInset = 4;
    static constexpr int kHighlightRadius = 6;

    // Where each part of a line goes within its rectangle; parts a line does not have stay empty.
    struct Layout {
        QRect icon;
        QRect title;
        QRect caption;
        QRect count;
        QRect dot;
    };

    explicit SidebarDelegate(QObject *parent = nullptr);

    static Layout layout(const SidebarRow &row, const QRect &rect);
    static int height(const SidebarRow &row);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace tallyvane
