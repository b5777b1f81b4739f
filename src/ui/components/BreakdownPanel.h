#pragma once

#include "ui/theme/RoundedBox.h"

#include <QString>

class QLabel;
class QVBoxLayout;

namespace tallyvane {

class ElidedLabel;
class SymbolView;

// The frame the model and agent-budget panels share: a quiet rounded panel holding a header (symbol and text), one
// line per entry and a footnote.
class BreakdownPanel : public RoundedBox {
    Q_OBJECT

public:
    explicit BreakdownPanel(QWidget *parent = nullptr);

    SymbolView *headerSymbol() const { return m_headerSymbol; }
    QLabel *header() const { return m_header; }
    QLabel *footnote() const { return m_footnote; }
    // The entry lines, in order.
    QList<QWidget *> lines() const;

protected:
    void setHeader(const QString &symbol, const QString &text);
    void setFootnote(const QString &text);
    // Drops every line; lines are rebuilt whole when the input changes.
    void clearLines();
    void addLine(QWidget *line);
    // The entry's name at the start of a line, cut with "…" when the line is short of room.
    static ElidedLabel *makeName(const QString &name);

private:
    SymbolView *m_headerSymbol;
    QLabel *m_header;
    QVBoxLayout *m_lines;
    QLabel *m_footnote;
};

} // namespace tallyvane
