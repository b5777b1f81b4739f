#include "ui/components/LabelledComboBox.h"

#include "ui/components/ExpandedState.h"
#include "ui/components/FocusedWheel.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QItemSelectionModel>

#include <utility>

namespace tallyvane {

namespace {

// The picker as a reader sees it: named by its label, with the chosen item as its value and as its text, read-only.
// The desktop's accessibility bus carries no text value of a widget, only its text, so without the text a reader
// would hear the label alone.
class LabelledComboAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit LabelledComboAccessible(QWidget *widget)
        : QAccessibleWidget(widget, QAccessible::ComboBox)
    {
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Value)
            return chosen();
        return QAccessibleWidget::text(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        state.expanded = comboBox()->view() && comboBox()->view()->isVisible();
        state.collapsed = !state.expanded;
        return state;
    }

    // The list of choices, so a reader can walk them as it would in any pop-up.
    int childCount() const override { return comboBox()->view() ? 1 : 0; }

    QAccessibleInterface *child(int index) const override
    {
        return index == 0 && comboBox()->view() ? QAccessible::queryAccessibleInterface(comboBox()->view()) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child && child->object() == comboBox()->view() ? 0 : -1;
    }

    QStringList actionNames() const override
    {
        return QStringList { showMenuAction(), pressAction() } + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &name) override
    {
        if (name == showMenuAction() || name == pressAction())
            comboBox()->showPopup();
        else
            QAccessibleWidget::doAction(name);
    }

    // The text: the chosen item, with no caret and nothing selected in it.
    QString text(int startOffset, int endOffset) const override
    {
        const QString all = chosen();
        const int start = qBound(0, startOffset, int(all.size()));
        const int end = endOffset < 0 ? int(all.size()) : qBound(start, endOffset, int(all.size()));
        return all.mid(start, end - start);
    }
    int characterCount() const override { return int(chosen().size()); }
    void selection(int, int *startOffset, int *endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override { }
    void removeSelection(int) override { }
    void setSelection(int, int, int) override { }
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override { }
    QRect characterRect(int) const override { return QRect(); }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override { }
    QString attributes(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return QString();
    }

private:
    QComboBox *comboBox() const { return static_cast<QComboBox *>(widget()); }
    QString chosen() const { return comboBox()->currentText(); }
};

QAccessibleInterface *labelledComboFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String(LabelledComboBox::staticMetaObject.className()) && object && object->isWidgetType())
        return new LabelledComboAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace

LabelledComboBox::LabelledComboBox(QWidget *parent)
    : QComboBox(parent)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(labelledComboFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    FocusedWheel::install(this);
    // Qt marks the chosen item in the list only as the list pops up; a reader walking the closed picker's choices
    // finds it selected all along (only selected: the keyboard is not in the list until it pops up). Whatever changes
    // the choice (a click, the keys, the host) comes through here.
    connect(this, &QComboBox::currentIndexChanged, this, &LabelledComboBox::choiceChanged);
}

void LabelledComboBox::showPopup()
{
    if (QWidget *popup = view()->window(); popup != this->window() && popup != m_popup) {
        m_popup = popup;
        popup->installEventFilter(this);
    }
    QComboBox::showPopup();
}

bool LabelledComboBox::eventFilter(QObject *watched, QEvent *event)
{
    // Told as the pop-up opens and closes, however it closes: a choice, Escape or a click elsewhere.
    if (watched == m_popup && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        ExpandedState::announce(this, event->type() == QEvent::Show);
    return QComboBox::eventFilter(watched, event);
}

void LabelledComboBox::hidePopup()
{
    QComboBox::hidePopup();
    // The list may have been walked without a choice being made: its selection goes back to the chosen item.
    markChosen();
}

void LabelledComboBox::markChosen()
{
    QItemSelectionModel *selection = view() ? view()->selectionModel() : nullptr;
    if (!selection)
        return;
    const QModelIndex chosen = model()->index(currentIndex(), modelColumn(), rootModelIndex());
    if (chosen.isValid())
        selection->select(chosen, QItemSelectionModel::ClearAndSelect);
    else
        selection->clear();
}

void LabelledComboBox::choiceChanged()
{
    markChosen();
    const QString text = currentText();
    if (text == m_toldText)
        return;
    QAccessibleTextUpdateEvent event(this, 0, std::exchange(m_toldText, text), text);
    QAccessible::updateAccessibility(&event);
}

} // namespace tallyvane
