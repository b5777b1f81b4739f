/*
 * Makes a button out of any content widget: the button paints nothing itself, the content supplies
 * the look, and a mouse-transparent Overlay child kept above the content paints the pressed shade
 * and the focus ring. The public constructor adds a margin-free layout, so the content's size
 * hints and height for width pass through to the parent layout. The SizedByOwner constructor
 * leaves the layout out and instead stretches the content over the button on each resize. Press,
 * release and focus changes repaint only the overlay.
 */
#include "ui/components/ContentButton.h"

#include "ui/theme/Palette.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tallyvane {

namespace {

constexpr qreal kPressedOpacity = 0.06;
constexpr qreal kFocusRingWidth = 2;

// Lets every click through to the button below and never takes focus, so the button alone handles
// input.
class Overlay : public QWidget {
public:
    explicit Overlay(ContentButton *button)
        : QWidget(button)
        , m_button(button)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const bool pressed = m_button->isDown();
        const bool focused = m_button->hasFocus();
        if (!pressed && !focused)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half the pen width: with a width of 2 the path sits 1 pixel in and the stroke covers
        // pixels 0 to 2, so the ring is not clipped at the widget's edge.
        const qreal inset = kFocusRingWidth / 2;
        QPainterPath path;
        path.addRoundedRect(
            QRectF(rect()).adjusted(inset, inset, -inset, -inset), m_button->radius(), m_button->radius());
        if (pressed)
            painter.fillPath(path, Palette::withOpacity(Palette::text(), kPressedOpacity));
        if (focused) {
            painter.setPen(QPen(Palette::accent(), kFocusRingWidth));
            painter.drawPath(path);
        }
    }

private:
    ContentButton *m_button;
};

} // namespace

ContentButton::ContentButton(qreal radius, QWidget *parent)
    : ContentButton(radius, SizedByOwner {}, parent)
{
    // Delegates first so the overlay already exists; this layout then makes the sizing methods
    // below answer from the content.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

ContentButton::ContentButton(qreal radius, SizedByOwner, QWidget *parent)
    : QAbstractButton(parent)
    , m_radius(radius)
    , m_overlay(new Overlay(this))
{
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QAbstractButton::pressed, m_overlay, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::released, m_overlay, qOverload<>(&QWidget::update));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void ContentButton::setContent(QWidget *content)
{
    if (m_content == content)
        return;
    delete m_content;
    m_content = content;
    if (content) {
        if (layout()) {
            layout()->addWidget(content);
        } else {
            content->setParent(this);
            content->setGeometry(rect());
        }
        // Shown now rather than on the next turn of the event loop, so the new size counts at once.
        content->show();
    }
    // A content widget added after the overlay would stack above it and hide the pressed shade and
    // the ring.
    m_overlay->raise();
    if (layout())
        updateGeometry();
}

QWidget *ContentButton::takeContent()
{
    QWidget *content = m_content;
    m_content = nullptr;
    if (content && layout()) {
        layout()->removeWidget(content);
        updateGeometry();
    }
    return content;
}

QSize ContentButton::sizeHint() const
{
    return layout() ? layout()->sizeHint() : QAbstractButton::sizeHint();
}

QSize ContentButton::minimumSizeHint() const
{
    return layout() ? layout()->minimumSize() : QAbstractButton::minimumSizeHint();
}

bool ContentButton::hasHeightForWidth() const
{
    // Without content the button claims no height for width, even though it has a layout.
    return m_content && layout() && layout()->hasHeightForWidth();
}

int ContentButton::heightForWidth(int width) const
{
    return layout() && layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : sizeHint().height();
}

void ContentButton::paintEvent(QPaintEvent *)
{
    // The content draws the button; the overlay draws its states.
}

void ContentButton::keyPressEvent(QKeyEvent *event)
{
    // Return opens it as well as Space, like a row of a list.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void ContentButton::focusInEvent(QFocusEvent *event)
{
    QAbstractButton::focusInEvent(event);
    m_overlay->update();
}

void ContentButton::focusOutEvent(QFocusEvent *event)
{
    QAbstractButton::focusOutEvent(event);
    m_overlay->update();
}

void ContentButton::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    if (m_content && !layout())
        m_content->setGeometry(rect());
    // The overlay always matches the button, whichever constructor made it, and is raised again in
    // case something was stacked over it since.
    m_overlay->setGeometry(rect());
    m_overlay->raise();
}

} // namespace tallyvane
