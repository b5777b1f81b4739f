#pragma once

#include <QColor>
#include <QMargins>
#include <QPushButton>
#include <QString>

class QLabel;

namespace tallyvane {

// A borderless button whose title is a plain label in a colour of its own, optionally after a symbol. The title is a
// label rather than the button's text so it is never read as a mnemonic, keeps its colour, and lines up with the rows
// around it instead of sitting inside the button's own padding.
class FlatTitleButton : public QPushButton {
    Q_OBJECT

public:
    struct Input {
        QString title;
        QColor color;
        // Empty for a title without a symbol.
        QString symbolName {};
        int symbolSize = 16;
        QMargins padding {};
    };

    static constexpr qreal kFocusMarkWidth = 2;
    static constexpr qreal kFocusMarkInset = 2;
    static constexpr qreal kFocusMarkRadius = 6;
    static constexpr qreal kFocusMarkOpacity = 1.0;

    explicit FlatTitleButton(const Input &input, QWidget *parent = nullptr);

    QLabel *titleLabel() const { return m_title; }

    // The size of the symbol and title with the padding, not that of a button with empty text.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    // A flat button draws no frame, so keyboard focus gets a mark of its own.
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_title;
};

} // namespace tallyvane
