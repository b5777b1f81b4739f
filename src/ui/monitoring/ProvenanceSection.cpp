/*
 * Shows a section heading over a rounded box that holds a grid of label and value rows and an
 * optional note. The constructor builds the fixed layout first and then hands its input to
 * setInput, which also serves every later update. setInput keeps a growing pool of label pairs: it
 * adds rows only when an input has more than ever before, and it hides and empties the extra ones
 * instead of deleting them. Each value also gets a screen-reader name that joins it with its
 * label.
 */
#include "ui/monitoring/ProvenanceSection.h"

#include "ui/components/ReaderText.h"
#include "ui/components/SectionHeading.h"
#include "ui/theme/Labels.h"
#include "ui/theme/Palette.h"
#include "ui/theme/RoundedBox.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tallyvane {

namespace {

constexpr int kLabelValueSpacing = 16;

} // namespace

ProvenanceSection::ProvenanceSection(const Input &input, QWidget *parent)
    : QWidget(parent)
    , m_rows(new QGridLayout)
    , m_note(Labels::plain(consumerNoteText(), TextStyle::caption, Palette::secondaryText()))
{
    auto *heading = new SectionHeading({ titleText(), subtitleText() });
    heading->setObjectName(QStringLiteral("heading"));
    m_note->setObjectName(QStringLiteral("consumerNote"));
    m_note->setWordWrap(true);

    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setHorizontalSpacing(kLabelValueSpacing);
    m_rows->setVerticalSpacing(kBoxSpacing);
    // Column 1 takes all spare width, so labels keep their natural width and values wrap against
    // the trailing edge.
    m_rows->setColumnStretch(1, 1);

    auto *box = new RoundedBox(RoundedBox::material(kBoxRadius));
    box->setObjectName(QStringLiteral("box"));
    auto *boxStack = new QVBoxLayout(box);
    boxStack->setContentsMargins(kBoxPadding, kBoxPadding, kBoxPadding, kBoxPadding);
    boxStack->setSpacing(kBoxSpacing);
    boxStack->addLayout(m_rows);
    boxStack->addWidget(m_note);

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(kSectionSpacing);
    stack->addWidget(heading);
    stack->addWidget(box);
    // Called last, once m_rows and m_note exist, because setInput fills the grid and toggles the
    // note.
    setInput(input);
}

QString ProvenanceSection::titleText()
{
    return tr("Data source");
}

QString ProvenanceSection::subtitleText()
{
    return tr("Secrets are kept in the system keychain; only metadata and snapshots are persisted locally.");
}

QString ProvenanceSection::consumerNoteText()
{
    return tr("Consumer subscription access is manual unless the provider publishes a supported usage API.");
}

QString ProvenanceSection::accessibleValue(const Row &row)
{
    return tr("%1: %2").arg(row.label, row.value);
}

void ProvenanceSection::setInput(const Input &input)
{
    m_input = input;
    // The pool only grows. With 5 rows and then 3, rows 3 and 4 stay in the grid, hidden and
    // cleared, and can be reused if a later input has 5 again.
    while (m_rowLabels.size() < input.rows.size()) {
        // A new pair always goes at the pool's current size, so grid row, object name and pool
        // index stay the same number.
        const int row = static_cast<int>(m_rowLabels.size());
        QLabel *label = Labels::plain(QString(), TextStyle::body, Palette::text());
        QLabel *value = Labels::plain(QString(), TextStyle::body, Palette::secondaryText());
        label->setObjectName(QStringLiteral("label%1").arg(row));
        value->setObjectName(QStringLiteral("value%1").arg(row));
        // A long status message wraps at the trailing side instead of widening the page.
        value->setWordWrap(true);
        value->setAlignment(Qt::AlignRight | Qt::AlignTop);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_rows->addWidget(label, row, 0, Qt::AlignLeft | Qt::AlignTop);
        m_rows->addWidget(value, row, 1);
        m_rowLabels.emplace_back(label, value);
    }
    for (size_t index = 0; index < m_rowLabels.size(); ++index) {
        const bool used = index < input.rows.size();
        auto [label, value] = m_rowLabels[index];
        label->setVisible(used);
        value->setVisible(used);
        // Hidden pairs are also cleared, so stale text never lingers in them.
        label->setText(used ? input.rows[index].label : QString());
        value->setText(used ? input.rows[index].value : QString());
        // The value is read with its key ("Source: Manual"): on its own a reader would hear only one of them.
        ReaderText::setName(value, used ? accessibleValue(input.rows[index]) : QString());
    }
    // The note shows or hides on its own flag, whatever the number of rows.
    m_note->setVisible(input.showsConsumerNote);
}

} // namespace tallyvane
