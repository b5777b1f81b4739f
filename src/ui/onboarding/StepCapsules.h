#pragma once

#include <QWidget>

namespace tallyvane {

// The wizard's progress: five capsules in a row, the first `filled` of them in the accent colour. Read out as one
// element ("Setup step 3 of 5"); the capsules themselves say nothing.
class StepCapsules : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int filled READ filled)

public:
    static constexpr int kCount = 5;
    static constexpr int kHeight = 5;
    static constexpr int kSpacing = 6;
    static constexpr int kIdealCapsuleWidth = 40;
    static constexpr qreal kEmptyOpacity = 0.12;

    explicit StepCapsules(QWidget *parent = nullptr);

    int filled() const { return m_filled; }
    void setFilled(int filled, const QString &accessibleName);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_filled = 0;
};

} // namespace tallyvane
