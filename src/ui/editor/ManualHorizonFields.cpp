/*
 * Builds the editor block for one allowance window: a limit field and a used field side by side, a
 * checkbox for whether the reset time is known, a reset picker in its own row, and a note shown
 * when no reset is given. User edits leave through the Callbacks passed at construction. The
 * host's values come back in through setInput, which decides what is visible. setInput raises
 * m_updating so that the checkbox and picker do not report the values it writes as new edits.
 * Ticking the box only reports the choice; the picker row and note change on the next setInput.
 */
#include "ui/editor/ManualHorizonFields.h"

#include "domain/FormatLocale.h"
#include "ui/components/FocusedWheel.h"
#include "ui/editor/EditorSection.h"
#include "ui/theme/Labels.h"
#include "ui/theme/Metrics.h"
#include "ui/theme/Palette.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace tallyvane {

// Child object names are built from the name prefix: with name N they are N+"Limit", N+"Used",
// N+"HasReset", N+"Reset", N+"ResetRow" and N+"NotProvided". This lets tests and styles find each
// field of one instance.
ManualHorizonFields::ManualHorizonFields(
    const QString &title, const QString &name, Callbacks callbacks, QWidget *parent)
    : QWidget(parent)
    , m_callbacks(std::move(callbacks))
    , m_limit(EditorWidgets::textField(
          title + QStringLiteral(" limit"), name + QStringLiteral("Limit"), QStringLiteral("Limit")))
    , m_used(EditorWidgets::textField(
          title + QStringLiteral(" used"), name + QStringLiteral("Used"), QStringLiteral("Used")))
    , m_hasReset(new QCheckBox(QStringLiteral("I know the reset time")))
    , m_reset(new QDateTimeEdit)
    , m_notProvided(EditorWidgets::note(
          QStringLiteral("Reset not provided \u2014 you can add it later."), name + QStringLiteral("NotProvided")))
{
    // The widget takes the bare name, so two instances on one card need different names to keep
    // their children apart.
    setObjectName(name);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Metrics::kPanelSpacing);
    auto *heading = Labels::plain(title, TextStyle::body, Palette::text(), QFont::DemiBold);
    heading->setObjectName(name + QStringLiteral("Title"));
    column->addWidget(heading);

    // Limit before Used, each under its title.
    auto *numbers = new QGridLayout;
    numbers->setHorizontalSpacing(Metrics::kPanelSpacing);
    numbers->setVerticalSpacing(Metrics::kTightSpacing);
    // Row 0 holds the titles and row 1 holds the fields. Column 0 is limit and column 1 is used.
    numbers->addWidget(
        EditorWidgets::fieldTitle(QStringLiteral("Limit"), m_limit, name + QStringLiteral("LimitTitle")), 0, 0);
    numbers->addWidget(
        EditorWidgets::fieldTitle(QStringLiteral("Used"), m_used, name + QStringLiteral("UsedTitle")), 0, 1);
    numbers->addWidget(m_limit, 1, 0);
    numbers->addWidget(m_used, 1, 1);
    // Equal stretch splits the width evenly between the two fields.
    numbers->setColumnStretch(0, 1);
    numbers->setColumnStretch(1, 1);
    column->addLayout(numbers);

    m_hasReset->setObjectName(name + QStringLiteral("HasReset"));
    // The title is part of the accessible name, so the checkboxes of two windows read differently.
    m_hasReset->setAccessibleName(title + QStringLiteral(": I know the reset time"));
    Typography::apply(m_hasReset, TextStyle::caption);
    column->addWidget(m_hasReset);

    m_reset->setObjectName(name + QStringLiteral("Reset"));
    m_reset->setAccessibleName(title + QStringLiteral(" reset time"));
    // Dates are typed and shown in the format locale, as every date the app shows.
    m_reset->setLocale(FormatLocale::qtDates());
    // The pattern is fixed and does not depend on the locale, with two spaces between the date and
    // the time.
    m_reset->setDisplayFormat(QStringLiteral("yyyy-MM-dd  HH:mm"));
    m_reset->setCalendarPopup(true);
    FocusedWheel::install(m_reset);
    auto *resetRow = new QHBoxLayout;
    auto *resetLabel = Labels::plain(QStringLiteral("Reset time"), TextStyle::body, Palette::text());
    resetLabel->setBuddy(m_reset);
    resetRow->addWidget(resetLabel);
    resetRow->addStretch(1);
    resetRow->addWidget(m_reset);
    // The row gets its own widget, and setLayout makes it m_reset's parent. setInput relies on
    // this: it hides the label and the picker together through m_reset->parentWidget().
    auto *resetRowWidget = new QWidget;
    resetRowWidget->setObjectName(name + QStringLiteral("ResetRow"));
    resetRow->setContentsMargins(0, 0, 0, 0);
    resetRowWidget->setLayout(resetRow);
    column->addWidget(resetRowWidget);
    column->addWidget(m_notProvided);

    // textEdited is emitted only for user edits, not for programmatic text changes, so the two
    // text handlers need no m_updating check. Every callback may be empty and is tested before it
    // is called.
    connect(m_limit, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_callbacks.onLimit)
            m_callbacks.onLimit(text);
    });
    connect(m_used, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_callbacks.onUsed)
            m_callbacks.onUsed(text);
    });
    // toggled also fires for setChecked, so the guard keeps setInput from echoing its own value
    // back as an edit.
    connect(m_hasReset, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_updating && m_callbacks.onHasReset)
            m_callbacks.onHasReset(on);
    });
    // dateTimeChanged also fires when setInput shows an instant. The picked value is turned into
    // an Instant before it is reported.
    connect(m_reset, &QDateTimeEdit::dateTimeChanged, this, [this] {
        if (!m_updating && m_callbacks.onReset)
            m_callbacks.onReset(EditorWidgets::pickedInstant(m_reset));
    });
}

// The flag must stay raised across all the setters. Lowering it early would let the checkbox or
// picker report the shown values as edits. The picker always receives input.reset, even while it
// is hidden.
void ManualHorizonFields::setInput(const Input &input)
{
    m_updating = true;
    EditorWidgets::showText(m_limit, input.limit);
    EditorWidgets::showText(m_used, input.used);
    m_hasReset->setChecked(input.hasReset);
    EditorWidgets::showInstant(m_reset, input.reset);
    // Exactly one of the picker row and the "not provided" note is visible, chosen by hasReset.
    m_reset->parentWidget()->setVisible(input.hasReset);
    m_notProvided->setVisible(!input.hasReset);
    m_updating = false;
}

} // namespace tallyvane
