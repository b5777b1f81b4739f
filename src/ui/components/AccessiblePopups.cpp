#include "ui/components/AccessiblePopups.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QApplication>
#include <QMenu>

namespace tallyvane::AccessiblePopups {

namespace {

class ApplicationWithPopups : public QAccessibleApplication {
public:
    int childCount() const override { return QAccessibleApplication::childCount() + int(openMenus().size()); }

    QAccessibleInterface *child(int index) const override
    {
        const int windows = QAccessibleApplication::childCount();
        if (index < windows)
            return QAccessibleApplication::child(index);
        const QList<QMenu *> menus = openMenus();
        return index - windows < menus.size() ? QAccessible::queryAccessibleInterface(menus.at(index - windows))
                                              : nullptr;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const int window = QAccessibleApplication::indexOfChild(child);
        if (window >= 0 || !child)
            return window;
        const int menu = int(openMenus().indexOf(qobject_cast<QMenu *>(child->object())));
        return menu < 0 ? -1 : QAccessibleApplication::childCount() + menu;
    }

private:
    // The shown menus that name the application as their parent; a menu opened from a menu bar or from another menu
    // is found through that one.
    static QList<QMenu *> openMenus()
    {
        QList<QMenu *> menus;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            auto *menu = qobject_cast<QMenu *>(window);
            if (!menu || !menu->isVisible())
                continue;
            QAccessibleInterface *read = QAccessible::queryAccessibleInterface(menu);
            QAccessibleInterface *parent = read ? read->parent() : nullptr;
            if (parent && parent->role() == QAccessible::Application)
                menus << menu;
        }
        return menus;
    }
};

QAccessibleInterface *applicationFactory(const QString &, QObject *object)
{
    if (object && object == QCoreApplication::instance() && qobject_cast<QApplication *>(object))
        return new ApplicationWithPopups;
    return nullptr;
}

} // namespace

void install()
{
    static bool installed = false;
    if (installed || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    installed = true;
    QAccessible::installFactory(applicationFactory);
    // Qt's own description of the application may have been asked for already; it goes, so the next question gets
    // this one.
    QAccessibleInterface *current = QAccessible::queryAccessibleInterface(QCoreApplication::instance());
    if (current && !dynamic_cast<ApplicationWithPopups *>(current))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(current));
}

} // namespace tallyvane::AccessiblePopups
