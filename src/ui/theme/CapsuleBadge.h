#pragma once

#include "ui/theme/RoundedBox.h"

#include <QFont>
#include <QString>

class QLabel;

namespace tallyvane {

class SymbolView;

// A symbol and a short title in a capsule that hugs them, filled with a colour at low opacity.
class CapsuleBadge : public RoundedBox {
    Q_OBJECT

public:
    struct Content {
        QString symbol;
        QString title;
        QColor color; // of the symbol and the title
        QColor fill; // the capsule's base colour, drawn at fillOpacity
        qreal fillOpacity = 0;
        QFont::Weight weight = QFont::Medium;
        int paddingH = 0;
        int paddingV = 0;
    };

    explicit CapsuleBadge(const Content &content, QWidget *parent = nullptr);

    void setContent(const Content &content);
    const Content &content() const { return m_content; }

    SymbolView *symbolView() const { return m_symbol; }
    QLabel *titleLabel() const { return m_title; }

private:
    Content m_content;
    SymbolView *m_symbol;
    QLabel *m_title;
};

} // namespace tallyvane
