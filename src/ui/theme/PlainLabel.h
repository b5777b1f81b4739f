#pragma once

#include <QLabel>

namespace tallyvane {

// A one-line plain-text label whose size hints come from one measure of its text, kept for every label that shows
// the same text in the same font.
//
// QLabel measures a text label three times over for its hints (at no width, at its widest and at its usual width),
// and shaping is the dearest part of making a label; a card shows dozens, most with texts every other card shows
// too. On one line the three measures are one and the same, so this measures once and shares the answer. A label
// QLabel would size another way (wrapped, rich or selectable text, indents, margins, a frame, a buddy's mnemonic,
// text over several lines) gets QLabel's own answer.
class PlainLabel : public QLabel {
    Q_OBJECT

public:
    explicit PlainLabel(const QString &text = QString(), QWidget *parent = nullptr);

    // Lets go of every measure kept so far, so what comes next is measured as if it were the first (the benches
    // measure a cold start this way).
    static void forgetMeasures();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    // The size of the text as QLabel measures it, or an invalid size when QLabel must measure it itself.
    QSize measuredTextSize() const;
    QSize withMargins(const QSize &text) const;
};

} // namespace tallyvane
