/*
 * Gives widgets marked with a kind their own accessible description. setKind stores the kind as a
 * dynamic property and, on its first call, installs kindFactory, so later requests for a widget's
 * accessible interface pass through it; the factory builds a KindAccessible only for widgets
 * carrying that property. KindAccessible maps the kind to a role, adds checked or expanded state,
 * hides the children of headings and summaries, and turns press and toggle into a real click.
 * setExpanded keeps the disclosure state in a second property that state() reads, and announces
 * each change.
 */
#include "ui/components/AccessibleRoles.h"

#include "ui/components/ExpandedState.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

namespace tallyvane::AccessibleRoles {

namespace {

// Both values live on the widget as dynamic properties, so the factory and state() read them back
// without any table of their own.
constexpr const char *kKindProperty = "tallyvaneAccessibleKind";
constexpr const char *kExpandedProperty = "tallyvaneExpanded";

// Collapsed until setExpanded() says otherwise.
bool isExpanded(const QWidget *disclosure)
{
    // An unset property gives an invalid QVariant, whose toBool() is false: that is why a
    // disclosure starts collapsed.
    return disclosure->property(kExpandedProperty).toBool();
}

QAccessible::Role roleOf(Kind kind)
{
    // Each enumerator has its own case; the fallback below is reached only for an int outside the
    // enumerators.
    switch (kind) {
    case Kind::choiceOfOne:
        return QAccessible::RadioButton;
    case Kind::disclosure:
        return QAccessible::Button;
    case Kind::heading:
        return QAccessible::Heading;
    case Kind::window:
        return QAccessible::Window;
    case Kind::summary:
        return QAccessible::StaticText;
    }
    return QAccessible::Client;
}

class KindAccessible : public QAccessibleWidget {
public:
    KindAccessible(QWidget *widget, Kind kind)
        : QAccessibleWidget(widget, roleOf(kind))
        , m_kind(kind)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (m_kind == Kind::choiceOfOne) {
            state.checkable = true;
            // For a choiceOfOne that is not a QAbstractButton, checkable is set but checked stays
            // as the base state gives it.
            if (const auto *button = qobject_cast<const QAbstractButton *>(widget()))
                state.checked = button->isChecked();
        } else if (m_kind == Kind::disclosure) {
            state.expandable = true;
            state.expanded = isExpanded(widget());
            // Both flags are set, one true and one false, so a reader sees exactly one of expanded
            // or collapsed.
            state.collapsed = !state.expanded;
        }
        return state;
    }

    // A heading and a summary are read as one element: their texts are already in the name and description.
    int childCount() const override { return isWhole() ? 0 : QAccessibleWidget::childCount(); }
    QAccessibleInterface *child(int index) const override
    {
        return isWhole() ? nullptr : QAccessibleWidget::child(index);
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return isWhole() ? -1 : QAccessibleWidget::indexOfChild(child);
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        return isWhole() ? nullptr : QAccessibleWidget::childAt(x, y);
    }

    QStringList actionNames() const override
    {
        // For example, a radio card lists press, then toggle, then the base actions; a disclosure
        // lists press, then the base actions.
        if (!isButton())
            return QAccessibleWidget::actionNames();
        if (m_kind == Kind::choiceOfOne)
            return QStringList { pressAction(), toggleAction() } + QAccessibleWidget::actionNames();
        return QStringList { pressAction() } + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &name) override
    {
        auto *button = qobject_cast<QAbstractButton *>(widget());
        // Any other action name goes to the base class, as does any action on a widget that is not
        // a button.
        if (!isButton() || (name != pressAction() && name != toggleAction())) {
            QAccessibleWidget::doAction(name);
            return;
        }
        // A disabled button ignores both actions, as it would ignore a mouse click.
        if (!button->isEnabled())
            return;
        // A click, as the mouse would give: the host answers it (choosing a card, opening a group). Qt's own toggle
        // would flip the mark without telling the host. Delayed, so the reader's call does not run it from inside.
        button->animateClick();
    }

private:
    bool isWhole() const { return m_kind == Kind::heading || m_kind == Kind::summary; }
    bool isButton() const
    {
        // The kind alone is not enough: doAction calls animateClick, so the widget must be a
        // QAbstractButton.
        return (m_kind == Kind::choiceOfOne || m_kind == Kind::disclosure)
            && qobject_cast<const QAbstractButton *>(widget());
    }

    Kind m_kind;
};

QAccessibleInterface *kindFactory(const QString &, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    const QVariant kind = object->property(kKindProperty);
    // A widget without the kind property is left to Qt's other factories.
    if (!kind.isValid())
        return nullptr;
    return new KindAccessible(static_cast<QWidget *>(object), static_cast<Kind>(kind.toInt()));
}

} // namespace

void setKind(QWidget *widget, Kind kind)
{
    // The static initializer runs once per process, so the factory is installed on the first
    // setKind and never again.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(kindFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    widget->setProperty(kKindProperty, static_cast<int>(kind));
}

void setExpanded(QWidget *disclosure, bool expanded)
{
    // An unchanged state neither writes the property nor announces, so repeated calls stay silent.
    if (isExpanded(disclosure) == expanded)
        return;
    disclosure->setProperty(kExpandedProperty, expanded);
    ExpandedState::announce(disclosure, expanded);
}

} // namespace tallyvane::AccessibleRoles
