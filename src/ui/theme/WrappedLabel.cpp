#include "ui/theme/WrappedLabel.h"

#include <QFontMetrics>

#include <algorithm>

namespace tallyvane {

WrappedLabel::WrappedLabel(const QString &text, QWidget *parent)
    : QLabel(parent)
{
    m_heights.fill({ -1, 0 });
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setText(text);
}

int WrappedLabel::heightForWidth(int width) const
{
    const int capped = std::min(width, maximumWidth());
    checkKept();
    for (const auto &[keptWidth, keptHeight] : m_heights) {
        if (keptWidth == capped)
            return keptHeight;
    }
    const std::optional<int> measured = measuredHeight(capped);
    const int height = measured ? *measured : QLabel::heightForWidth(capped);
    m_heights[m_nextSlot] = { capped, height };
    m_nextSlot = (m_nextSlot + 1) % kKeptHeights;
    return height;
}

void WrappedLabel::checkKept() const
{
    HeightKey key { text(), font(), contentsMargins(), margin(), indent(), maximumWidth() };
    if (key == m_heightKey)
        return;
    m_heightKey = std::move(key);
    m_heights.fill({ -1, 0 });
}

const WrapMeasure *WrappedLabel::measure() const
{
    const Qt::TextInteractionFlags selectable = Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard;
    if (textFormat() != Qt::PlainText || indent() > 0 || frameWidth() > 0 || (textInteractionFlags() & selectable)
        || (alignment() & Qt::AlignBottom) || buddy())
        return nullptr;
    return &WrapMeasure::of(m_measure, text(), font());
}

// As QLabel finds its height: the text wrapped within what the margins leave, the margins added back, and never less
// than the minimum height.
std::optional<int> WrappedLabel::measuredHeight(int width) const
{
    const WrapMeasure *wrap = measure();
    if (!wrap)
        return std::nullopt;
    const QMargins margins = contentsMargins();
    const int extra = 2 * margin();
    const int textWidth = std::max(width, minimumWidth()) - extra - margins.left() - margins.right();
    const std::optional<int> height = wrap->height(textWidth);
    if (!height)
        return std::nullopt;
    return std::max(*height + extra + margins.top() + margins.bottom(), minimumHeight());
}

QSize WrappedLabel::minimumSizeHint() const
{
    // As QLabel does: a style's polish may still set the font.
    ensurePolished();
    if (const WrapMeasure *wrap = measure()) {
        const std::optional<int> widest = wrap->widestPiece();
        const std::optional<int> oneLine = wrap->height(QWIDGETSIZE_MAX);
        if (widest && oneLine) {
            const QMargins margins = contentsMargins();
            const int extra = 2 * margin();
            return QSize(
                *widest + extra + margins.left() + margins.right(), *oneLine + extra + margins.top() + margins.bottom())
                .expandedTo(minimumSize());
        }
    }
    return QLabel::minimumSizeHint();
}

QSize WrappedLabel::sizeHint() const
{
    const QMargins margins = contentsMargins();
    const int extra = margins.left() + margins.right() + 2 * margin();
    const WrapMeasure *wrap = measure();
    // Where the measure knows it, a width clear of any doubt, so the height at it is its answer too; else one pixel
    // more than the advance, so a text that fits exactly on one line is not wrapped by rounding.
    const std::optional<int> measured = wrap ? wrap->oneLineWidth() : std::nullopt;
    const int oneLine = (measured ? *measured : fontMetrics().horizontalAdvance(text()) + 1) + extra;
    const int width = std::min(oneLine, maximumWidth());
    return QSize(width, heightForWidth(width));
}

} // namespace tallyvane
