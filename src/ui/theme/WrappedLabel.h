#pragma once

#include "ui/theme/WrapMeasure.h"

#include <QFont>
#include <QLabel>
#include <QMargins>
#include <QString>

#include <array>
#include <optional>
#include <utility>

namespace tallyvane {

// A wrapped plain-text label whose height follows the width it will really get. A layout asks a label's height for
// the whole width on offer, while a label with a maximum width only ever takes that much; asked plainly, a capped
// label would be given the height of fewer, longer lines and cut its last ones off.
//
// The heights for the last few widths asked are kept until the text, font, margins or maximum width change: a layout
// settling asks the same few questions many times, and wrapping the text anew each time is what a long list of these
// labels spends its start on. New widths and the minimum size are measured from one shaping of the text (see
// WrapMeasure), with QLabel's own answer wherever that cannot be sure.
class WrappedLabel : public QLabel {
    Q_OBJECT

public:
    explicit WrappedLabel(const QString &text = QString(), QWidget *parent = nullptr);

    int heightForWidth(int width) const override;
    // As wide as the text on one line, up to the maximum width, and as tall as the lines need at that width.
    QSize sizeHint() const override;
    // QLabel's: as wide as the widest word and one line tall.
    QSize minimumSizeHint() const override;

private:
    struct HeightKey {
        QString text;
        QFont font;
        QMargins margins;
        int margin = 0;
        int indent = 0;
        int maximumWidth = 0;
        bool operator==(const HeightKey &) const = default;
    };
    static constexpr int kKeptHeights = 4;
    mutable HeightKey m_heightKey;
    // Width and height pairs for m_heightKey; a width of -1 is an empty slot.
    mutable std::array<std::pair<int, int>, kKeptHeights> m_heights {};
    mutable int m_nextSlot = 0;

    mutable std::optional<WrapMeasure> m_measure;

    // Forgets what was kept when the text, font, margins or maximum width are no longer those it was kept for.
    void checkKept() const;
    // The measure of the current text and font, or nothing when QLabel sizes this label in a way it does not model
    // (indents, frames, selectable text, bottom alignment, a buddy's mnemonic, rich text).
    const WrapMeasure *measure() const;
    std::optional<int> measuredHeight(int width) const;
};

} // namespace tallyvane
