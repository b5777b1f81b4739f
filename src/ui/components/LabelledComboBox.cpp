#include "ui/components/LabelledComboBox.h"

#include "ui/components/FocusedWheel.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>

namespace tallyvane {

namespace {

class LabelledComboAccessible : public QAccessibleWidget {
public:
    explicit LabelledComboAccessible(QWidget *widget)
        : QAccessibleWidget(widget, QAccessible::ComboBox)
    {
    }

    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Value)
            return comboBox()->currentText();
        return QAccessibleWidget::text(type);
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

private:
    QComboBox *comboBox() const { return static_cast<QComboBox *>(widget()); }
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
}

} // namespace tallyvane
