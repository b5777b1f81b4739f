/*
 * Shows an orange-tinted callout with a warning symbol and a fixed translated title, followed by
 * one wrapping caption line per warning. The constructor builds the title row and an empty line
 * layout, then calls setInput. setInput grows the pool of line labels to the longest list it has
 * seen, fills the first ones and hides the rest, so labels are never deleted.
 */
#include "ui/monitoring/WarningCallout.h"

#include "ui/theme/Labels.h"
#include "ui/theme/Metrics.h"
#include "ui/theme/Palette.h"
#include "ui/theme/SymbolView.h"
#include "ui/theme/Typography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tallyvane {

WarningCallout::WarningCallout(const Input &input, QWidget *parent)
    : RoundedBox(RoundedBox::tinted(Palette::orange(), kFillOpacity, kRadius), parent)
    , m_lines(new QVBoxLayout)
{
    auto *title = new QWidget;
    title->setObjectName(QStringLiteral("title"));
    auto *titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(Metrics::kBadgeSymbolSpacing + 2);
    auto *symbol = new SymbolView(
        QStringLiteral("exclamationmark.triangle.fill"), Typography::pixelSize(TextStyle::headline), Palette::orange());
    symbol->setObjectName(QStringLiteral("symbol"));
    QLabel *titleText = Labels::plain(WarningCallout::titleText(), TextStyle::headline, Palette::orange());
    titleText->setObjectName(QStringLiteral("titleText"));
    titleRow->addWidget(symbol);
    titleRow->addWidget(titleText);
    titleRow->addStretch(1);

    m_lines->setContentsMargins(0, 0, 0, 0);
    m_lines->setSpacing(Metrics::kPanelSpacing);

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    stack->setSpacing(Metrics::kPanelSpacing);
    stack->addWidget(title);
    stack->addLayout(m_lines);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setInput(input);
}

QString WarningCallout::titleText()
{
    return tr("Partial data");
}

void WarningCallout::setInput(const Input &input)
{
    m_input = input;
    // Lines are reused in place; only a longer list makes new ones.
    while (m_lineLabels.size() < input.warnings.size()) {
        QLabel *line = Labels::plain(QString(), TextStyle::caption, Palette::secondaryText());
        line->setWordWrap(true);
        // Names follow creation order (warning0, warning1, …) and stay with their label as it is
        // reused.
        line->setObjectName(QStringLiteral("warning%1").arg(m_lineLabels.size()));
        m_lines->addWidget(line);
        m_lineLabels.push_back(line);
    }
    // Going from three warnings to one keeps three labels, shows the first and hides the other
    // two.
    for (size_t index = 0; index < m_lineLabels.size(); ++index) {
        const bool used = index < input.warnings.size();
        m_lineLabels[index]->setVisible(used);
        // Hidden lines are cleared too, so no old warning text stays in a label that is out of
        // use.
        m_lineLabels[index]->setText(used ? input.warnings[index] : QString());
    }
}

} // namespace tallyvane
