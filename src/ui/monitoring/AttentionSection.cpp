#include "ui/monitoring/AttentionSection.h"

#include "ui/components/SectionHeading.h"
#include "ui/monitoring/AttentionRowView.h"
#include "ui/monitoring/MonitoringParts.h"
#include "ui/theme/Metrics.h"

#include <QVBoxLayout>

namespace tallyvane {

AttentionSection::AttentionSection(QWidget *parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("attentionSection"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(Metrics::kLineSpacing);
    auto *heading = new SectionHeading(
        { tr("Needs attention"), tr("Stale, partial, unsupported, or unavailable data stays visible.") });
    heading->setObjectName(QStringLiteral("attentionHeading"));
    m_layout->addWidget(heading);
    setVisible(false);
}

void AttentionSection::setInput(const Input &input)
{
    while (m_rows.size() > input.rows.size()) {
        delete m_rows.back();
        m_rows.pop_back();
    }
    for (size_t index = 0; index < input.rows.size(); ++index) {
        if (index >= m_rows.size()) {
            m_rows.push_back(new AttentionRowView(input.rows[index]));
            m_layout->addWidget(m_rows.back());
            m_rows.back()->show();
        } else if (!(m_rows[index]->input() == input.rows[index])) {
            m_rows[index]->setInput(input.rows[index]);
        }
    }
    m_input = input;
    setVisible(!input.rows.empty());
}

} // namespace tallyvane
