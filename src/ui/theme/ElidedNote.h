#pragma once

#include <QLabel>
#include <QStringList>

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
};

} // namespace tallyvane
