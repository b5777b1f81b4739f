/*
 * Lays out the frame shared by breakdown panels: a header row of symbol and text, a column of
 * entry lines and a footnote, inside a padded rounded panel. Subclasses fill it through setHeader,
 * setFootnote, clearLines and addLine, and makeName gives them a styled name label that elides;
 * lines() reads the line column back.
 */
#include "ui/components/BreakdownPanel.h"

#include "ui/theme/ElidedLabel.h"
#include "ui/theme/Labels.h"
#include "ui/theme/Metrics.h"
#include "ui/theme/Palette.h"
#include "ui/theme/SymbolView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tallyvane {

namespace {

constexpr int kHeaderSymbolSize = 12;

} // namespace

BreakdownPanel::BreakdownPanel(QWidget *parent)
    : RoundedBox(RoundedBox::panel(Metrics::kPanelRadius), parent)
    , m_headerSymbol(new SymbolView(QString(), kHeaderSymbolSize, Palette::secondaryText(), this))
    , m_header(Labels::plain(QString(), TextStyle::caption, Palette::secondaryText(), QFont::DemiBold))
    , m_lines(new QVBoxLayout)
    // Measured from one shaping of its text: a card asks this height many times while it settles.
    , m_footnote(Labels::wrapped(QString(), TextStyle::caption2, Palette::tertiaryText()))
{
    m_headerSymbol->setObjectName(QStringLiteral("headerSymbol"));
    m_header->setObjectName(QStringLiteral("header"));
    m_footnote->setObjectName(QStringLiteral("footnote"));

    auto *header = new QHBoxLayout;
    header->setSpacing(Metrics::kBadgeSymbolSpacing);
    header->addWidget(m_headerSymbol);
    // The header text takes all spare width; the symbol keeps its own size.
    header->addWidget(m_header, 1);
    m_lines->setContentsMargins(0, 0, 0, 0);
    m_lines->setSpacing(Metrics::kPanelSpacing);

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(
        Metrics::kPanelPadding, Metrics::kPanelPadding, Metrics::kPanelPadding, Metrics::kPanelPadding);
    stack->setSpacing(Metrics::kPanelSpacing);
    stack->addLayout(header);
    // The line column is created without a parent; adding it here gives it to the outer stack.
    stack->addLayout(m_lines);
    stack->addWidget(m_footnote);
    // As wide as its column allows, and only as tall as its content needs.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

QList<QWidget *> BreakdownPanel::lines() const
{
    QList<QWidget *> result;
    for (int i = 0; i < m_lines->count(); ++i) {
        // Only widget items count; a spacer or nested layout in the column would be skipped.
        if (QWidget *line = m_lines->itemAt(i)->widget())
            result.append(line);
    }
    return result;
}

void BreakdownPanel::setHeader(const QString &symbol, const QString &text)
{
    m_headerSymbol->setSymbol(symbol);
    m_header->setText(text);
}

void BreakdownPanel::setFootnote(const QString &text)
{
    m_footnote->setText(text);
}

void BreakdownPanel::clearLines()
{
    // takeAt(0) returns null once the column is empty, which ends the loop; deleting a line's
    // widget also deletes the widgets a subclass built inside it.
    while (QLayoutItem *item = m_lines->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

void BreakdownPanel::addLine(QWidget *line)
{
    m_lines->addWidget(line);
}

ElidedLabel *BreakdownPanel::makeName(const QString &name)
{
    // Parentless until a layout puts it into a line.
    auto *label = new ElidedLabel(name);
    label->setObjectName(QStringLiteral("name"));
    Typography::apply(label, TextStyle::caption, QFont::Medium);
    Labels::setColor(label, Palette::text());
    return label;
}

} // namespace tallyvane
