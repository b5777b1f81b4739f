#pragma once

#include "ui/components/ContentButton.h"
#include "ui/components/LazyItem.h"

#include <QEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QWidget>

#include <type_traits>
#include <utility>
#include <vector>

namespace tallyvane {

// The place of one item of a long scrolled list (a card, a row): it keeps the item's height, and the item's widgets
// exist only while the list's owner asks for them (while the place is in or near view).
//
// The place has no layout of its own. It keeps its content's height, measured once per width and per change of the
// content, and answers the list's layout from that: without content it is that fixed height, with content it answers
// for its width from what it measured. So making, updating or releasing one item never makes the list measure any
// other item again; only a height that really changed moves the places below it.
template <class Base> class LazyPlace : public Base, public LazyItem {
public:
    // The arguments after the parent are the base's own, before its parent.
    template <class... Args>
    LazyPlace(int estimatedHeight, QWidget *parent, Args &&...args)
        : Base(std::forward<Args>(args)..., parent)
        , m_height(estimatedHeight)
    {
        Base::setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        Base::setFixedHeight(estimatedHeight);
    }

    ~LazyPlace() override { delete m_prepared; }

    QWidget *placeWidget() override { return this; }
    bool hasContent() const override { return m_content != nullptr; }
    QWidget *contentWidget() const { return m_content; }

    // Makes the content's widgets without showing them, a part per call for an item made in parts (see
    // partsLeft()); makeContent() then shows them. Making an item can so be spread over turns of the event loop.
    void prepareContent() override
    {
        if (m_content)
            return;
        if (!m_prepared)
            m_prepared = createContent();
        else if (partsLeft(m_prepared))
            buildNextPart(m_prepared);
    }
    // Whether the content is prepared whole, ready to be shown.
    bool hasPreparedContent() const override { return m_prepared != nullptr && !partsLeft(m_prepared); }

    void makeContent() override
    {
        if (m_content)
            return;
        QWidget *content = m_prepared ? std::exchange(m_prepared, nullptr) : createContent();
        if (!content)
            return;
        while (partsLeft(content))
            buildNextPart(content);
        m_content = content;
        if constexpr (std::is_base_of_v<ContentButton, Base>) {
            Base::setContent(content);
        } else {
            content->setParent(this);
            content->setGeometry(Base::rect());
            // Shown now rather than on the next turn of the event loop, so its height counts at once.
            content->show();
        }
        Base::setMinimumHeight(0);
        Base::setMaximumHeight(QWIDGETSIZE_MAX);
        m_measuredWidth = -1;
        measure();
        contentMade();
    }

    // Makes the content again for what the place holds now, when it is made; the old content goes at once.
    void remakeContent()
    {
        discardPrepared();
        if (!m_content)
            return;
        QWidget *old = m_content;
        m_content = nullptr;
        if constexpr (!std::is_base_of_v<ContentButton, Base>)
            delete old;
        // A button deletes its old content as it takes the new one.
        makeContent();
        if constexpr (std::is_base_of_v<ContentButton, Base>) {
            if (!m_content)
                delete Base::takeContent();
        }
    }

    // Gives the widgets back and lets go of what was read for them; the place keeps its height. With `putAside`, the
    // hidden widgets go there for their owner to delete when it suits it (deleting a card is about as dear as making
    // one).
    void releaseContent(std::vector<QPointer<QWidget>> *putAside = nullptr) override
    {
        discardPrepared();
        letGoOfData();
        if (!m_content)
            return;
        QWidget *content = m_content;
        m_content = nullptr;
        if constexpr (std::is_base_of_v<ContentButton, Base>)
            Base::takeContent();
        content->hide();
        if (putAside)
            putAside->push_back(content);
        else
            // Later: an event may still be on its way through it.
            content->deleteLater();
        Base::setFixedHeight(m_height);
    }

    // Whether the place's widgets may go now: not while the user holds them.
    bool canRelease() const override
    {
        if constexpr (std::is_base_of_v<ContentButton, Base>)
            return !Base::isDown();
        return true;
    }

    bool holdsAnything() const override { return m_content || m_prepared || holdsData(); }

    // With content, the content's own hints (as a layout holding it would give); without, the kept height.
    QSize sizeHint() const override { return m_content ? m_content->sizeHint() : QSize(m_minimumWidth, m_height); }
    QSize minimumSizeHint() const override
    {
        return m_content ? m_content->minimumSizeHint() : QSize(m_minimumWidth, m_height);
    }
    bool hasHeightForWidth() const override { return m_content && m_content->hasHeightForWidth(); }

    int heightForWidth(int width) const override
    {
        if (!m_content)
            return m_height;
        if (width == m_measuredWidth)
            return m_height;
        // Another width than the place has now: the layout is trying one out, or is about to give it.
        if (width != m_triedWidth) {
            m_triedWidth = width;
            m_triedHeight = heightOfContent(width);
        }
        return m_triedHeight;
    }

protected:
    // The item's widgets for what the place holds now.
    virtual QWidget *createContent() = 0;

    // After a content was made and measured.
    virtual void contentMade() { }

    // An item dear to make comes from createContent() with parts still to build, one per buildNextPart().
    virtual bool partsLeft(const QWidget *) const { return false; }
    virtual void buildNextPart(QWidget *) { }

    // What was read to make the content, once the content no longer needs it: whether it is still held, and letting
    // go of it.
    virtual bool holdsData() const { return false; }
    virtual void letGoOfData() { }

    // What was prepared no longer shows what the place holds.
    void discardPrepared() { delete std::exchange(m_prepared, nullptr); }

    // After the content was changed in place: its height is measured again.
    void contentChanged()
    {
        m_measuredWidth = -1;
        m_triedWidth = -1;
        if (m_content)
            measure();
    }

    bool event(QEvent *event) override
    {
        // What reaches the place from a content whose size hints changed (it has no layout to take it).
        if (event->type() == QEvent::LayoutRequest && m_content) {
            m_measuredWidth = -1;
            m_triedWidth = -1;
            measure();
            return true;
        }
        return Base::event(event);
    }

    void resizeEvent(QResizeEvent *event) override
    {
        Base::resizeEvent(event);
        if (!m_content)
            return;
        if constexpr (!std::is_base_of_v<ContentButton, Base>)
            m_content->setGeometry(Base::rect());
        if (event->size().width() != m_measuredWidth)
            measure();
    }

private:
    int heightOfContent(int width) const
    {
        return m_content->hasHeightForWidth() ? m_content->heightForWidth(width) : m_content->sizeHint().height();
    }

    void measure()
    {
        const int width = Base::width();
        const int height = width == m_triedWidth ? m_triedHeight : heightOfContent(width);
        m_measuredWidth = width;
        const int minimumWidth = m_content->minimumSizeHint().width();
        bool changed = minimumWidth != m_minimumWidth;
        m_minimumWidth = minimumWidth;
        if (height > 0 && height != m_height) {
            m_height = height;
            changed = true;
        }
        if (changed)
            Base::updateGeometry();
    }

    QWidget *m_content = nullptr;
    // Made but not yet shown; without a parent until it is.
    QWidget *m_prepared = nullptr;
    int m_height;
    int m_minimumWidth = 0;
    // The width m_height was measured at; -1 when it needs measuring again.
    int m_measuredWidth = -1;
    mutable int m_triedWidth = -1;
    mutable int m_triedHeight = 0;
};

} // namespace tallyvane
