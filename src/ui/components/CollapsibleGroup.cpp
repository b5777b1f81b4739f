/*
 * Builds a header tool button over a hidden content widget. A click on the header flips the state
 * through setExpanded, which updates the arrow, the accessible expanded state, focus and the
 * content's visibility, then emits expandedChanged.
 */
#include "ui/components/CollapsibleGroup.h"

#include "ui/components/AccessibleRoles.h"
#include "ui/components/ShownFocus.h"
#include "ui/theme/ActionText.h"
#include "ui/theme/Labels.h"
#include "ui/theme/Metrics.h"
#include "ui/theme/Palette.h"
#include "ui/theme/Typography.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace tallyvane {

CollapsibleGroup::CollapsibleGroup(const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_header(new QToolButton)
    , m_content(new QWidget)
    , m_contentLayout(new QVBoxLayout(m_content))
{
    // Set before anything asks for the header's accessible description, as setKind requires.
    AccessibleRoles::setKind(m_header, AccessibleRoles::Kind::disclosure);
    m_header->setObjectName(QStringLiteral("groupHeader"));
    // The title is escaped for the button text but kept as given for the accessible name.
    m_header->setText(ActionText::escaped(title));
    m_header->setAccessibleName(title);
    // Not a checkable button: a checked tool button draws sunken, and the arrow already says the state (and a reader
    // hears it as expanded or collapsed).
    m_header->setAutoRaise(true);
    m_header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_header->setArrowType(Qt::RightArrow);
    m_header->setFocusPolicy(Qt::StrongFocus);
    Typography::apply(m_header, TextStyle::body, QFont::DemiBold);
    Labels::setColor(m_header, Palette::text());

    m_content->setObjectName(QStringLiteral("groupContent"));
    m_contentLayout->setContentsMargins(Metrics::kPanelPadding, Metrics::kTightSpacing, 0, 0);
    m_contentLayout->setSpacing(Metrics::kLineSpacing);
    m_content->hide();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Metrics::kTightSpacing);
    column->addWidget(m_header, 0, Qt::AlignLeft);
    column->addWidget(m_content);

    connect(m_header, &QToolButton::clicked, this, [this] { setExpanded(!m_expanded); });
}

bool CollapsibleGroup::isExpanded() const
{
    return m_expanded;
}

void CollapsibleGroup::setExpanded(bool expanded)
{
    // Setting the current state again does nothing and emits nothing.
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    m_header->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    AccessibleRoles::setExpanded(m_header, expanded);
    // The hand-over runs before the content is hidden, with the header as its target.
    if (!expanded)
        ShownFocus::handOver(m_content, m_header);
    m_content->setVisible(expanded);
    // Emitted only after the arrow, accessible state and visibility agree with the new state.
    emit expandedChanged(expanded);
}

} // namespace tallyvane
