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
    const int height = QLabel::heightForWidth(capped);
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

QSize WrappedLabel::sizeHint() const
{
    const QMargins margins = contentsMargins();
    const int extra = margins.left() + margins.right() + 2 * margin();
    // One pixel more than the advance, so a text that fits exactly on one line is not wrapped by rounding.
    const int oneLine = fontMetrics().horizontalAdvance(text()) + 1 + extra;
    const int width = std::min(oneLine, maximumWidth());
    return QSize(width, heightForWidth(width));
}

} // namespace tallyvane
