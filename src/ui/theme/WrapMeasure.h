#pragma once

#include <QFont>
#include <QString>

#include <optional>
#include <vector>

namespace tallyvane {

// The size of a word-wrapped plain text, found from one shaping of it.
//
// Asking Qt for a wrapped text's bounding box shapes the whole text again each time, and shaping is by far the
// dearest part of laying out a label: a layout settling asks a label's height at several widths, and QLabel's own
// hints ask up to five more. Here the text is shaped once, on one line, and each width only walks its break
// opportunities with the advances already known. Qt breaks lines from the same shaped advances, so the answers are
// the same; where a line would end within a hair of the width (a glyph's overhang could decide it), or where the
// text needs what this does not model (tabs, forced line breaks, glyphs from another font), there is no answer and
// the caller asks Qt.
class WrapMeasure {
public:
    WrapMeasure(const QString &text, const QFont &font);

    const QString &text() const { return m_text; }
    const QFont &font() const { return m_font; }

    // The measure kept in `kept`, made again when the text or font is no longer the one it measured.
    static const WrapMeasure &of(std::optional<WrapMeasure> &kept, const QString &text, const QFont &font);

    // The lines of the text wrapped at words within `width`.
    std::optional<int> lineCount(int width) const;
    // The bounding height QFontMetrics::boundingRect gives for the text wrapped at words within `width`.
    std::optional<int> height(int width) const;
    // The width of its widest unbreakable piece, as wrapping within no width at all gives it.
    std::optional<int> widestPiece() const;
    // The advance of the whole text on one line, as QFontMetrics::horizontalAdvance gives it.
    std::optional<int> advance() const;
    // The least width that surely keeps the whole text on one line: past its advance by more than a glyph's overhang
    // could decide, so the measure answers at it.
    std::optional<int> oneLineWidth() const;

private:
    // A run between two break opportunities: where it starts, where its text ends (without the white space that
    // hangs at a line's end) and where the next run starts.
    struct Piece {
        qreal start = 0;
        qreal end = 0;
    };

    QString m_text;
    QFont m_font;
    bool m_usable = false;
    std::vector<Piece> m_pieces;
    qreal m_lineHeight = 0;
    qreal m_advance = 0;
    qreal m_leading = 0;
    // How close to the width a line may end and still be judged here.
    qreal m_doubt = 0;
};

} // namespace tallyvane
