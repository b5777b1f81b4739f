#pragma once

#include "ui/theme/Typography.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;

namespace tallyvane {

class SymbolView;

// A symbol before a line of text that wraps, both in one colour: notes, warnings and inline messages.
class SymbolLabel : public QWidget {
    Q_OBJECT

public:
    struct Input {
        QString symbol;
        QString text;
        TextStyle style = TextStyle::caption;
        QColor color;
        std::optional<QFont::Weight> weight;
    };

    explicit SymbolLabel(const Input &input, QWidget *parent = nullptr);
    void setInput(const Input &input);

    QString text() const;
    QString symbolName() const;
    QColor color() const { return m_color; }

private:
    SymbolView *m_symbol;
    QLabel *m_text;
    QColor m_color;
};

} // namespace tallyvane
