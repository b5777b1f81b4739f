#include "ui/theme/ElidedLabel.h"

#include <QPainter>

namespace tallyvane {

namespace {

// One line only: line breaks inside a name would otherwise leak into the layout.
QString singleLine(QString text)
{
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QChar::LineSeparator, QLatin1Char(' '));
    return text;
}

} // namespace

ElidedLabel::ElidedLabel(const QString &text, QWidget *parent)
    : PlainLabel(text, parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QString ElidedLabel::visibleText() const
{
    const QString line = singleLine(text());
    // QLabel keeps its size hint, the whole text on one line; a text that fits needs no measuring again (eliding
    // means shaping the text once more, on every paint).
    if (line == text() && sizeHint().width() <= width())
        return line;
    return fontMetrics().elidedText(line, Qt::ElideRight, contentsRect().width());
}

QSize ElidedLabel::minimumSizeHint() const
{
    // It may shrink to nothing but the ellipsis; the height stays one line.
    const QSize hint = PlainLabel::minimumSizeHint();
    return QSize(fontMetrics().horizontalAdvance(QChar(0x2026)), hint.height());
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(contentsRect(), static_cast<int>(alignment()) | Qt::TextSingleLine, visibleText());
}

} // namespace tallyvane
