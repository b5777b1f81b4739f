/*
 * Lays out a plain-text note as at most m_maxLines wrapped lines and paints them one line spacing
 * apart. wrap() runs a QTextLayout at the given width and passes everything from the last allowed
 * line onward to lastLine(), which cuts it to one line ending in "…" when more follows.
 * heightForWidth() asks the cached WrapMeasure first and runs wrap() only when the measure has no
 * widest piece or that piece is not narrower than the width. sizeHint() feeds it a width capped at
 * kPreferredWidth, and paintEvent() draws what visibleLines() wraps at the current contents width.
 */
#include "ui/theme/ElidedNote.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace tallyvane {

namespace {

constexpr int kPreferredWidth = 240;
const QChar kEllipsis(0x2026);

// The last line there is room for: up to the next line break or as much as fits, ending in "…" when text is left.
QString lastLine(const QString &rest, const QFontMetrics &metrics, int width)
{
    const qsizetype lineBreak = rest.indexOf(QChar::LineSeparator);
    // Only non-blank text after the first break counts as more; a trailing break or blank lines
    // after it leave the line to be cut to width alone.
    const bool moreLines = lineBreak >= 0 && !rest.mid(lineBreak + 1).trimmed().isEmpty();
    const QString line = rest.left(lineBreak >= 0 ? lineBreak : rest.size()).trimmed();
    if (!moreLines)
        return metrics.elidedText(line, Qt::ElideRight, width);
    // Example: rest "Paid" + separator + "Notes" with room to spare becomes "Paid…", marking the
    // dropped line although "Paid" fits.
    const QString marked = line + kEllipsis;
    if (metrics.horizontalAdvance(marked) <= width)
        return marked;
    // Too wide with the mark: let the metrics cut it, which ends it in the ellipsis too.
    return metrics.elidedText(line + QLatin1Char(' ') + kEllipsis, Qt::ElideRight, width);
}

} // namespace

ElidedNote::ElidedNote(const QString &text, int maxLines, QWidget *parent)
    : QLabel(parent)
    , m_maxLines(std::max(1, maxLines))
{
    setTextFormat(Qt::PlainText);
    setText(text);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QStringList ElidedNote::wrap(const QString &text, const QFont &font, int width, int maxLines)
{
    QStringList lines;
    if (text.isEmpty() || width <= 0 || maxLines <= 0)
        return lines;
    QString prepared = text;
    // Newlines become line separators, so the layout and lastLine() see one kind of break.
    prepared.replace(QLatin1Char('\n'), QChar::LineSeparator);
    const QFontMetrics metrics(font);
    QTextLayout layout(prepared, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        const int start = line.textStart();
        // The last allowed line is handed the whole rest of the text, not just what this layout
        // line holds, so lastLine() can tell whether anything remains.
        if (lines.size() + 1 == maxLines) {
            lines.append(lastLine(prepared.mid(start), metrics, width));
            break;
        }
        // A forced break stays in the line's text range; it is removed, with the spaces around it,
        // before the line is kept.
        lines.append(prepared.mid(start, line.textLength()).remove(QChar::LineSeparator).trimmed());
    }
    layout.endLayout();
    return lines;
}

QStringList ElidedNote::visibleLines() const
{
    return wrap(text(), font(), contentsRect().width(), m_maxLines);
}

const WrapMeasure &ElidedNote::measure() const
{
    return WrapMeasure::of(m_measure, text(), font());
}

int ElidedNote::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    // A width at or below the margins makes wrap() return no lines, which still counts as one line
    // below.
    const int textWidth = width - margins.left() - margins.right();
    // Where every word fits the width, breaking anywhere changes nothing and the measured lines are those drawn.
    const std::optional<int> widest = measure().widestPiece();
    const std::optional<int> measured
        = widest && *widest < textWidth ? measure().lineCount(textWidth) : std::optional<int>();
    // Example: 5 measured lines with m_maxLines 2 give 2.
    const int lineCount = measured ? std::min(*measured, m_maxLines)
                                   : static_cast<int>(wrap(text(), font(), textWidth, m_maxLines).size());
    return std::max(1, lineCount) * fontMetrics().lineSpacing() + margins.top() + margins.bottom();
}

QSize ElidedNote::sizeHint() const
{
    const std::optional<int> advance = measure().advance();
    // Example: an advance of 100 gives a width of 101; an advance of 500 is capped at 240, and the
    // note wraps there.
    const int width = std::min(kPreferredWidth, (advance ? *advance : fontMetrics().horizontalAdvance(text())) + 1);
    return QSize(width, heightForWidth(width));
}

QSize ElidedNote::minimumSizeHint() const
{
    // It may shrink to the ellipsis alone, one line tall.
    return QSize(fontMetrics().horizontalAdvance(kEllipsis), fontMetrics().lineSpacing());
}

void ElidedNote::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    const QRect area = contentsRect();
    const int lineHeight = fontMetrics().lineSpacing();
    int y = area.top();
    for (const QString &line : visibleLines()) {
        painter.drawText(QRect(area.left(), y, area.width(), lineHeight),
            static_cast<int>(Qt::AlignLeft | Qt::AlignVCenter) | Qt::TextSingleLine, line);
        y += lineHeight;
    }
}

} // namespace tallyvane
