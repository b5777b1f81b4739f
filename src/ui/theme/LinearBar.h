#pragma once

#include <QColor>
#include <QWidget>

namespace tallyvane {

// A slim progress bar: a quiet track with a rounded fill from the left, in the colour of its tint.
class LinearBar : public QWidget {
    Q_OBJECT

public:
    explicit LinearBar(QWidget *parent = nullptr);

    // The fraction filled, kept within 0 to 1 (anything else, NaN included, is clamped or read as 0).
    qreal value() const { return m_value; }
    QColor tint() const { return m_tint; }
    void setValue(qreal value);
    void setTint(const QColor &tint);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_value = 0;
    QColor m_tint;
};

} // namespace tallyvane
