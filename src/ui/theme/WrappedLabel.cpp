#include "ui/theme/WrappedLabel.h"

#include <QFontMetrics>

#include <algorithm>

namespace tallyvane {

WrappedLabel::WrappedLabel(const QString &text, QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setText(text);
}

int WrappedLabel::heightForWidth(int width) const
{
    return QLabel::heightForWidth(std::min(width, maximumWidth()));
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
