/*
 * Builds the controls for one manual window: used and limit line edits, a reset-mode picker, and a
 * row with a date-time picker that shows only for the setTime mode. Changes go out through the
 * callbacks; values come in only through setInput. setInput sets m_updating while it writes the
 * pickers, so the signals those writes raise are not reported as the user's. The line edits need
 * no guard, because they report textEdited, which setText does not emit.
 */
#include "ui/onboarding/ManualEntryPair.h"

#include "domain/EnumRaw.h"
#include "domain/FormatLocale.h"
#include "ui/components/FocusedWheel.h"
#include "ui/components/LabelledComboBox.h"
#include "ui/components/ReaderText.h"
#include "ui/components/ShownFocus.h"
#include "ui/theme/Labels.h"
#include "ui/theme/Metrics.h"
#include "ui/theme/Palette.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cmath>

namespace tallyvane {

namespace {

// A field's title, tied to it so a screen reader names the field by it.
QLabel *fieldTitle(const QString &text, QWidget *field, const QString &name, QWidget *parent)
{
    QLabel *title = Labels::plain(text, TextStyle::caption, Palette::secondaryText(), std::nullopt, parent);
    title->setObjectName(name);
    title->setBuddy(field);
    return title;
}

} // namespace

ManualEntryPair::ManualEntryPair(const Input &input, Callbacks callbacks, QWidget *parent)
    : QWidget(parent)
    , m_callbacks(std::move(callbacks))
{
    m_title = Labels::plain(QString(), TextStyle::caption, Palette::text(), QFont::DemiBold, this);
    m_title->setObjectName(QStringLiteral("pairTitle"));
    m_used = new QLineEdit(this);
    m_used->setObjectName(QStringLiteral("usedField"));
    m_used->setPlaceholderText(QStringLiteral("Used"));
    m_limit = new QLineEdit(this);
    m_limit->setObjectName(QStringLiteral("limitField"));
    m_limit->setPlaceholderText(QStringLiteral("Limit"));
    QLabel *slash = Labels::plain(QStringLiteral("/"), TextStyle::body, Palette::secondaryText(), std::nullopt, this);
    m_reset = new LabelledComboBox(this);
    m_reset->setObjectName(QStringLiteral("resetPicker"));
    // Item data is the mode's raw string; the index handler parses it back, and setInput finds the
    // item by it.
    for (const OnboardingResetMode mode : allCases<OnboardingResetMode>())
        m_reset->addItem(title(mode), rawValue(mode));
    m_dateRow = new QWidget(this);
    m_date = new QDateTimeEdit(m_dateRow);
    m_date->setObjectName(QStringLiteral("resetDatePicker"));
    // Dates are typed and shown in the format locale, as every date the app shows.
    m_date->setLocale(FormatLocale::qtDates());
    m_date->setCalendarPopup(true);
    FocusedWheel::install(m_date);
    // The display shows minutes only, which is why setInput compares formatted strings rather than
    // exact times.
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
    Typography::apply(m_date, TextStyle::caption);

    // textEdited fires only for typing, not for setText in setInput, so no m_updating check is
    // needed here.
    connect(m_used, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_callbacks.onUsedChanged)
            m_callbacks.onUsedChanged(text);
    });
    connect(m_limit, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_callbacks.onLimitChanged)
            m_callbacks.onLimitChanged(text);
    });
    // Reports only a change that did not come from setInput and whose item data parses back into a
    // mode.
    connect(m_reset, &QComboBox::currentIndexChanged, this, [this](int index) {
        const std::optional<OnboardingResetMode> mode
            = fromRaw<OnboardingResetMode>(m_reset->itemData(index).toString());
        if (!m_updating && mode && m_callbacks.onResetModeChanged)
            m_callbacks.onResetModeChanged(*mode);
    });
    connect(m_date, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime &dateTime) {
        // Only a finite instant is passed on; any other result of the conversion is dropped.
        const Instant instant = instantFromDateTime(dateTime);
        if (!m_updating && std::isfinite(instant) && m_callbacks.onResetDateChanged)
            m_callbacks.onResetDateChanged(instant);
    });

    // Used before Limit, each under its title; the pickers' titles are not shown but name them for a reader.
    auto *amounts = new QGridLayout;
    amounts->setHorizontalSpacing(Metrics::kPanelSpacing);
    amounts->setVerticalSpacing(Metrics::kTightSpacing);
    amounts->addWidget(fieldTitle(QStringLiteral("Used"), m_used, QStringLiteral("usedTitle"), this), 0, 0);
    amounts->addWidget(fieldTitle(QStringLiteral("Limit"), m_limit, QStringLiteral("limitTitle"), this), 0, 2);
    amounts->addWidget(m_used, 1, 0);
    amounts->addWidget(slash, 1, 1);
    amounts->addWidget(m_limit, 1, 2);
    amounts->setColumnStretch(0, 1);
    amounts->setColumnStretch(2, 1);
    QLabel *resetTitle = fieldTitle(QStringLiteral("Reset"), m_reset, QStringLiteral("resetTitle"), this);
    resetTitle->hide();

    m_dateRow->setObjectName(QStringLiteral("resetDateRow"));
    auto *dateRow = new QHBoxLayout(m_dateRow);
    dateRow->setContentsMargins(0, 0, 0, 0);
    dateRow->setSpacing(Metrics::kPanelSpacing);
    dateRow->addWidget(fieldTitle(QStringLiteral("Resets"), m_date, QStringLiteral("resetDateTitle"), m_dateRow));
    // Stretch 1 gives the picker whatever width is left after its title.
    dateRow->addWidget(m_date, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Metrics::kPanelSpacing);
    layout->addWidget(m_title);
    layout->addLayout(amounts);
    layout->addWidget(resetTitle);
    layout->addWidget(m_reset);
    layout->addWidget(m_dateRow);
    // Fills titles, names and values; until then the controls are empty.
    setInput(input);
}

void ManualEntryPair::setInput(const Input &input)
{
    // Held true until the end, so every picker signal raised by the writes below is ignored by the
    // handlers.
    m_updating = true;
    m_title->setText(input.title);
    // Reader names carry the window title, e.g. "Weekly used" and "Weekly limit", so the two pairs
    // in one block sound distinct.
    ReaderText::setName(m_used, input.title + QStringLiteral(" used"));
    ReaderText::setName(m_limit, input.title + QStringLiteral(" limit"));
    // Named for its window: the block holds two of these pickers side by side.
    ReaderText::setName(m_reset, input.title + QStringLiteral(" reset"));
    ReaderText::setName(m_date, input.title + QStringLiteral(" resets"));
    // Text is written only when it differs, so a field the user is typing in is not rewritten and
    // its cursor does not jump to the end.
    if (m_used->text() != input.used)
        m_used->setText(input.used);
    if (m_limit->text() != input.limit)
        m_limit->setText(input.limit);
    // When no item holds the mode's raw value, findData gives -1 and the picker shows no choice.
    m_reset->setCurrentIndex(m_reset->findData(rawValue(input.resetMode)));
    // The picker shows minutes; it is set only when the stored time reads differently, so an untouched picker
    // never rounds the time away.
    const QDateTime shown = dateTimeFromInstant(input.resetDate);
    // Example: a stored time of 10:30:45 reads as "10:30"; if the picker already reads that, it is
    // left alone and the 45 seconds survive. An invalid date leaves the picker unchanged.
    if (shown.isValid()
        && m_date->dateTime().toString(m_date->displayFormat()) != shown.toString(m_date->displayFormat()))
        m_date->setDateTime(shown);
    // Focus is handed to the mode picker before the row is hidden on the next line, while the
    // focus may still be inside the row.
    if (input.resetMode != OnboardingResetMode::setTime)
        ShownFocus::handOver(m_dateRow, m_reset);
    m_dateRow->setVisible(input.resetMode == OnboardingResetMode::setTime);
    // Cleared only after every write, so later user changes are reported again.
    m_updating = false;
}

} // namespace tallyvane
