#pragma once

#include <QAbstractButton>

namespace tallyvane {

// A plain button whose label is any widget: the whole rectangle clicks, blank space included, with only a faint
// pressed shade and a focus ring of its own. Cards and table rows that open something are one of these.
class ContentButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit ContentButton(qreal radius, QWidget *parent = nullptr);

    // Takes ownership; a previous content widget is deleted.
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }
    // Gives the content up without deleting it; the caller owns it from then on.
    QWidget *takeContent();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

    qreal radius() const { return m_radius; }

protected:
    // For an owner that sizes the button itself: no layout, the content simply covers the button, and a change of
    // the content's size reaches no parent layout.
    struct SizedByOwner { };
    ContentButton(qreal radius, SizedByOwner, QWidget *parent = nullptr);

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    qreal m_radius;
    QWidget *m_content = nullptr;
    // Drawn over the content: the pressed shade and the focus ring would be hidden under an opaque card.
    QWidget *m_overlay;
};

} // namespace tallyvane
