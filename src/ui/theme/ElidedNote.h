#pragma once

#include "ui/theme/WrapMeasure.h"

#include <QLabel>
#include <QStringList>

#include <optional>

class QFont;

namespace tallyvane {

// A wrapped plain-text note of at most a few lines; the last line shown ends in "…" when the text goes on.
// text() keeps the whole note.
class ElidedNote : public QLabel {
    Q_OBJECT

public:
    static constexpr int kDefaultMaxLines = 2;

    explicit ElidedNote(const QString &text = QString(), int maxLines = kDefaultMaxLines, QWidget *parent = nullptr);

    int maxLines() const { return m_maxLines; }
    // The lines drawn at the current width.
    QStringList visibleLines() const;

    // Wraps text at width in font, keeps at most maxLines lines and ends the last kept one in "…" when text goes on.
    static QStringList wrap(const QString &text, const QFont &font, int width, int maxLines);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_maxLines;
    // The text measured once, for the heights a layout asks at many widths.
    mutable std::optional<WrapMeasure> m_measure;

    const WrapMeasure &measure() const;
};

} // namespace tallyvane
