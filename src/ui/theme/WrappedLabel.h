#pragma once

#include <QLabel>

namespace tallyvane {

// A wrapped plain-text label whose height follows the width it will really get. A layout asks a label's height for
// the whole width on offer, while a label with a maximum width only ever takes that much; asked plainly, a capped
// label would be given the height of fewer, longer lines and cut its last ones off.
class WrappedLabel : public QLabel {
    Q_OBJECT

public:
    explicit WrappedLabel(const QString &text = QString(), QWidget *parent = nullptr);

    int heightForWidth(int width) const override;
    // As wide as the text on one line, up to the maximum width, and as tall as the lines need at that width.
    QSize sizeHint() const override;
};

} // namespace tallyvane
