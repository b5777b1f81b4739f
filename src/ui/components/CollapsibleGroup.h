#pragma once

#include <QString>
#include <QWidget>

class QToolButton;
class QVBoxLayout;

namespace tallyvane {

// A titled group whose content shows only while it is expanded; the title is a button with a disclosure arrow,
// reachable by keyboard. It starts collapsed.
class CollapsibleGroup : public QWidget {
    Q_OBJECT

public:
    explicit CollapsibleGroup(const QString &title, QWidget *parent = nullptr);

    // Where the group's content goes.
    QVBoxLayout *contentLayout() const { return m_contentLayout; }
    QWidget *content() const { return m_content; }
    QToolButton *header() const { return m_header; }

    bool isExpanded() const;
    void setExpanded(bool expanded);

signals:
    void expandedChanged(bool expanded);

private:
    QToolButton *m_header;
    QWidget *m_content;
    QVBoxLayout *m_contentLayout;
    bool m_expanded = false;
};

} // namespace tallyvane
