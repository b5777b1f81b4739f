/*
 * Edits the manual allowance: a unit picker and two sets of window fields, short term and weekly,
 * inside an orange-tinted card. Changes from the picker and from both windows become
 * EditorFormChange values sent through change(), which passes them to the host unless setInput is
 * filling the widgets. horizonCallbacks binds each window's four field callbacks to its own four
 * EditorForm members through member pointers, so both windows share one builder.
 */
#include "ui/editor/ManualAllowanceSection.h"

#include "domain/ManualAllowance.h"
#include "ui/components/LabelledComboBox.h"
#include "ui/editor/EditorRules.h"
#include "ui/editor/EditorSection.h"
#include "ui/editor/ManualHorizonFields.h"
#include "ui/theme/Labels.h"
#include "ui/theme/Metrics.h"
#include "ui/theme/Palette.h"
#include "ui/theme/RoundedBox.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tallyvane {

namespace {

// The card's corner radius in pixels and the opacity of its orange tint.
constexpr qreal kCardRadius = 16;
constexpr qreal kCardFillOpacity = 0.07;

// The fields of one window, bound to four members of the form.
ManualHorizonFields::Callbacks horizonCallbacks(const std::function<void(const EditorFormChange &)> &change,
    QString EditorForm::*limit, QString EditorForm::*used, bool EditorForm::*hasReset, Instant EditorForm::*reset)
{
    // Capturing by value copies the std::function that change refers to, so the callbacks stay
    // valid after the constructor's local report is gone. Each callback builds a change that
    // writes a single member; for example, typing "50" in the weekly limit field sends a change
    // that sets form.manualWeeklyLimit to "50".
    return {
        .onLimit = [=](const QString &text) { change([=](EditorForm &form) { form.*limit = text; }); },
        .onUsed = [=](const QString &text) { change([=](EditorForm &form) { form.*used = text; }); },
        .onHasReset = [=](bool on) { change([=](EditorForm &form) { form.*hasReset = on; }); },
        .onReset = [=](Instant instant) { change([=](EditorForm &form) { form.*reset = instant; }); },
    };
}

} // namespace

ManualAllowanceSection::ManualAllowanceSection(EditorEdit onEdit, QWidget *parent)
    : QWidget(parent)
    , m_onEdit(std::move(onEdit))
    , m_unit(new LabelledComboBox)
{
    setObjectName(QStringLiteral("manualAllowanceSection"));
    // report forwards through change(), so the m_updating check runs each time a field reports,
    // not when the callbacks are built.
    const auto report = [this](const EditorFormChange &edit) { change(edit); };
    m_shortTerm = new ManualHorizonFields(QStringLiteral("Short term"), QStringLiteral("shortTerm"),
        horizonCallbacks(report, &EditorForm::manualShortLimit, &EditorForm::manualShortUsed,
            &EditorForm::manualShortHasReset, &EditorForm::manualShortReset));
    m_weekly = new ManualHorizonFields(QStringLiteral("Weekly"), QStringLiteral("weekly"),
        horizonCallbacks(report, &EditorForm::manualWeeklyLimit, &EditorForm::manualWeeklyUsed,
            &EditorForm::manualWeeklyHasReset, &EditorForm::manualWeeklyReset));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *card = new RoundedBox(RoundedBox::tinted(Palette::orange(), kCardFillOpacity, kCardRadius));
    card->setObjectName(QStringLiteral("manualAllowanceCard"));
    outer->addWidget(card);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(
        Metrics::kCardPadding, Metrics::kCardPadding, Metrics::kCardPadding, Metrics::kCardPadding);
    column->setSpacing(Metrics::kStackSpacing);

    auto *header = new QHBoxLayout;
    auto *heading = Labels::plain(QStringLiteral("Manual allowance"), TextStyle::headline, Palette::text());
    heading->setObjectName(QStringLiteral("manualAllowanceHeading"));
    header->addWidget(heading);
    header->addStretch(1);
    m_unit->setObjectName(QStringLiteral("manualUnitPicker"));
    m_unit->setAccessibleName(QStringLiteral("Unit"));
    // The title is not shown, but a reader finds it through the label relation as well as the name.
    QLabel *unitTitle = EditorWidgets::fieldTitle(QStringLiteral("Unit"), m_unit, QStringLiteral("manualUnitTitle"));
    // The hidden title still takes part in the label relation with the picker.
    unitTitle->hide();
    header->addWidget(unitTitle);
    m_unit->setFixedWidth(kUnitPickerWidth);
    Typography::apply(m_unit, TextStyle::body);
    // Each item keeps its unit as an int in the item data; setInput and the activated handler
    // convert through that same int.
    for (const UsageUnit unit : EditorRules::manualUnitOptions())
        m_unit->addItem(ManualAllowance::unitTitle(unit), static_cast<int>(unit));
    header->addWidget(m_unit);
    column->addLayout(header);

    column->addWidget(m_shortTerm);
    // The divider is a separator-coloured RoundedBox whose height is fixed at the outline width, a
    // thin line between the two windows.
    auto *divider = new RoundedBox({ Palette::separator(), 0 });
    divider->setObjectName(QStringLiteral("manualDivider"));
    divider->setFixedHeight(Metrics::kOutlineWidth);
    column->addWidget(divider);
    column->addWidget(m_weekly);
    column->addWidget(EditorWidgets::note(
        QStringLiteral("Only use this when the provider does not expose a supported plan feed. Empty horizons "
                       "remain unavailable instead of being treated as zero."),
        QStringLiteral("manualAllowanceNote")));

    // activated is sent only when the user picks an item, not on setCurrentIndex, so filling the
    // picker in setInput sends nothing even without the flag; picking the unit already shown still
    // sends a change.
    connect(m_unit, &QComboBox::activated, this, [this](int index) {
        const auto unit = static_cast<UsageUnit>(m_unit->itemData(index).toInt());
        change([unit](EditorForm &form) { form.manualUnit = unit; });
    });
}

void ManualAllowanceSection::change(const EditorFormChange &change) const
{
    // Edits are dropped while setInput fills the widgets, and also when no callback was given.
    if (!m_updating && m_onEdit)
        m_onEdit(change);
}

void ManualAllowanceSection::setInput(const EditorSectionInput &input)
{
    const EditorForm &form = input.form;
    // The flag stays set for the whole fill, so change() drops any report the child fields make
    // while they are being filled.
    m_updating = true;
    // A unit the picker does not offer (items, from a loaded window) shows as no choice and stays until one is made.
    m_unit->setCurrentIndex(m_unit->findData(static_cast<int>(form.manualUnit)));
    // Each window gets its four values in the same order in which horizonCallbacks binds them:
    // limit, used, has reset, reset.
    m_shortTerm->setInput(
        { form.manualShortLimit, form.manualShortUsed, form.manualShortHasReset, form.manualShortReset });
    m_weekly->setInput(
        { form.manualWeeklyLimit, form.manualWeeklyUsed, form.manualWeeklyHasReset, form.manualWeeklyReset });
    // The flag is cleared only after both windows are filled.
    m_updating = false;
}

} // namespace tallyvane
