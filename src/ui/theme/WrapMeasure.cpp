#include "ui/theme/WrapMeasure.h"

#include <QFontMetricsF>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tallyvane {

namespace {

// Characters whose handling (forced breaks, tab stops, soft hyphens, right-to-left runs) is left to Qt.
bool needsQt(QChar character)
{
    switch (character.unicode()) {
    case u'\n':
    case u'\r':
    case u'\t':
    case 0x9c:
    case 0xad:
    case QChar::LineSeparator:
    case QChar::ParagraphSeparator:
        return true;
    default:
        break;
    }
    switch (character.direction()) {
    case QChar::DirR:
    case QChar::DirAL:
    case QChar::DirRLE:
    case QChar::DirRLO:
    case QChar::DirRLI:
    case QChar::DirLRE:
    case QChar::DirLRO:
    case QChar::DirLRI:
    case QChar::DirFSI:
    case QChar::DirPDF:
    case QChar::DirPDI:
        return true;
    default:
        return false;
    }
}

} // namespace

WrapMeasure::WrapMeasure(const QString &text, const QFont &font)
    : m_text(text)
    , m_font(font)
{
    // Qt gives white space that leads the text a line of its own when it alone is too wide; that is left to Qt too.
    if (text.isEmpty() || text.front().isSpace() || std::any_of(text.begin(), text.end(), needsQt))
        return;
    QTextLayout layout(text, font);
    layout.setCacheEnabled(true);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (!line.isValid()) {
        layout.endLayout();
        return;
    }
    line.setLineWidth(std::numeric_limits<int>::max() / 256);
    layout.endLayout();

    // Glyphs from another font can make a line taller than this font's own lines; Qt measures those.
    const QFontMetricsF metrics(font);
    if (line.ascent() != metrics.ascent() || line.descent() != metrics.descent())
        return;
    m_lineHeight = line.ascent() + line.descent();
    m_advance = line.horizontalAdvance();
    m_leading = metrics.leading();
    // A glyph may reach past its advance, and Qt counts that when it decides whether a run still fits.
    m_doubt = std::max<qreal>(1.5, metrics.height() / 12.0);

    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    int start = 0;
    for (qsizetype next = breaks.toNextBoundary(); next != -1; next = breaks.toNextBoundary()) {
        if (next <= start)
            continue;
        qsizetype end = next;
        while (end > start && text.at(end - 1).isSpace())
            --end;
        m_pieces.push_back({ line.cursorToX(start), line.cursorToX(int(end)) });
        start = int(next);
    }
    m_usable = !m_pieces.empty() && start == text.size();
}

const WrapMeasure &WrapMeasure::of(std::optional<WrapMeasure> &kept, const QString &text, const QFont &font)
{
    if (!kept || kept->m_text != text || kept->m_font != font)
        kept.emplace(text, font);
    return *kept;
}

std::optional<int> WrapMeasure::lineCount(int width) const
{
    if (!m_usable)
        return std::nullopt;
    const qreal available = std::max(0, width);
    int lines = 1;
    qreal lineStart = m_pieces.front().start;
    for (size_t index = 1; index < m_pieces.size(); ++index) {
        const Piece &piece = m_pieces[index];
        const qreal extent = piece.end - lineStart;
        if (std::abs(extent - available) <= m_doubt)
            return std::nullopt;
        if (extent > available) {
            ++lines;
            lineStart = piece.start;
        }
    }
    return lines;
}

std::optional<int> WrapMeasure::height(int width) const
{
    const std::optional<int> lines = lineCount(width);
    if (!lines)
        return std::nullopt;
    // As Qt stacks the lines: each one starts on a whole pixel, a leading apart.
    qreal height = -m_leading;
    for (int line = 0; line < *lines; ++line) {
        height += m_leading;
        height = std::ceil(height);
        height += m_lineHeight;
    }
    return int(std::ceil(height));
}

std::optional<int> WrapMeasure::widestPiece() const
{
    if (!m_usable)
        return std::nullopt;
    qreal widest = 0;
    for (const Piece &piece : m_pieces)
        widest = std::max(widest, piece.end - piece.start);
    return int(std::ceil(widest));
}

std::optional<int> WrapMeasure::advance() const
{
    if (!m_usable)
        return std::nullopt;
    return qRound(m_advance);
}

std::optional<int> WrapMeasure::oneLineWidth() const
{
    if (!m_usable)
        return std::nullopt;
    return int(std::floor(m_advance + m_doubt)) + 1;
}

} // namespace tallyvane
