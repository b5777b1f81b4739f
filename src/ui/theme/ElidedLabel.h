#pragma once

#include "ui/theme/PlainLabel.h"

namespace tallyvane {

// A one-line plain-text label that cuts a text too long for its width with "…". text() keeps the whole text.
class ElidedLabel : public PlainLabel {
    Q_OBJECT

public:
    explicit ElidedLabel(const QString &text = QString(), QWidget *parent = nullptr);

    // What is drawn at the current width.
    QString visibleText() const;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace tallyvane
