#pragma once

#include <QPushButton>

namespace tallyvane {

// The filled, accent-coloured button for the one main action of a card or page. Painted here rather than through
// a stylesheet, so the app keeps no stylesheet and the look holds under any style.
class ProminentButton : public QPushButton {
    Q_OBJECT

public:
    explicit ProminentButton(const QString &text = QString(), QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace tallyvane
