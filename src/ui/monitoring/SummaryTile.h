#pragma once

#include "ui/theme/RoundedBox.h"

#include <QColor>
#include <QString>

#include <optional>

class QLabel;

namespace tallyvane {

class ElidedLabel;
class ElidedNote;
class SymbolView;

// One figure of the overview's summary row: a captioned value with a short explanation, kWidth wide where there is
// room and down to kMinimumWidth where there is not. The explanation wraps to a second line rather than being cut;
// the row makes its tiles equally tall.
class SummaryTile : public RoundedBox {
    Q_OBJECT

public:
    static constexpr int kWidth = 120;
    // How narrow a tile may get where the five do not fit at full width (the detail area of a small window).
    static constexpr int kMinimumWidth = 104;
    static constexpr int kPadding = 14;
    // The value shrinks to this share of its size before it is cut.
    static constexpr qreal kMinimumValueScale = 0.8;
    static constexpr int kDetailLines = 2;

    struct Input {
        QString title;
        QString value;
        QString detail;
        QString icon;
        // The colour of the title line; the accent colour when absent.
        std::optional<QColor> accent;

        bool operator==(const Input &) const = default;
    };

    explicit SummaryTile(const Input &input, QWidget *parent = nullptr);

    void setInput(const Input &input);
    const Input &input() const { return m_input; }

    QColor accentColor() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // Sizes the figure and the explanation for the width the tile has.
    void fitToWidth();

    // A width the tile was given while hidden and has not been fitted to yet.
    bool m_fitPending = false;

    Input m_input;
    SymbolView *m_symbol;
    ElidedLabel *m_title;
    ElidedLabel *m_value;
    ElidedNote *m_detail;
};

} // namespace tallyvane
