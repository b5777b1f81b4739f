/*
 * Builds the collapsible advanced-details group and binds its fields to an EditorForm in both
 * directions. Each user edit is wrapped in an EditorFormChange and passed to the onEdit callback,
 * while setInput writes a whole form back into the widgets. m_updating is raised during setInput,
 * so signals that widget updates emit are not echoed back as edits. A copy of the last form serves
 * the renewal picker, and m_hadMetadata records whether the detected summary was shown last time.
 */
#include "ui/editor/AdvancedDetailsSection.h"

#include "domain/FormatLocale.h"
#include "ui/components/CollapsibleGroup.h"
#include "ui/components/FocusedWheel.h"
#include "ui/components/ReaderText.h"
#include "ui/components/ShownFocus.h"
#include "ui/editor/EditorRules.h"
#include "ui/theme/Labels.h"
#include "ui/theme/Metrics.h"
#include "ui/theme/Palette.h"
#include "ui/theme/SymbolView.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace tallyvane {

namespace {

// Fixed width, so the short count field does not stretch across its row.
constexpr int kAgentCountWidth = 70;
constexpr int kDetectedSymbolSize = 13;

// Puts a label at the left and a field at the right of one row, with the stretch between them
// taking all the spare width. The named row widget lets the pair be shown or hidden as a whole, as
// the renewal row is.
QWidget *row(QWidget *label, QWidget *field, const QString &objectName)
{
    auto *widget = new QWidget;
    widget->setObjectName(objectName);
    auto *layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label);
    layout->addStretch(1);
    layout->addWidget(field);
    return widget;
}

// A field under its title, in a box of their own so they show and hide together.
QWidget *titled(QLineEdit *field, const QString &title)
{
    auto *box = new QWidget;
    // The box and title names are derived from the field's object name: identityField gives
    // identityFieldBox and identityFieldTitle. The constructor finds the identity title by that
    // derived name.
    box->setObjectName(field->objectName() + QStringLiteral("Box"));
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Metrics::kTightSpacing);
    layout->addWidget(EditorWidgets::fieldTitle(title, field, field->objectName() + QStringLiteral("Title")));
    layout->addWidget(field);
    return box;
}

} // namespace

AdvancedDetailsSection::AdvancedDetailsSection(EditorEdit onEdit, QWidget *parent)
    : QWidget(parent)
    , m_onEdit(std::move(onEdit))
    , m_group(new CollapsibleGroup(QStringLiteral("Advanced details")))
{
    setObjectName(QStringLiteral("advancedDetailsSection"));
    m_group->setObjectName(QStringLiteral("advancedDetailsGroup"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_group);
    QVBoxLayout *column = m_group->contentLayout();

    // The identity field starts with the consumer label; setInput replaces its placeholder,
    // accessible name and title with the label for the form's own account kind.
    m_identity = boundField(EditorRules::identityLabel(AccountKind::consumer), QStringLiteral("identityField"),
        &EditorForm::identityDetail);
    m_modelScope = boundField(QStringLiteral("Primary model scope (optional)"), QStringLiteral("modelScopeField"),
        &EditorForm::modelScope, QStringLiteral("e.g. Claude Sonnet, GPT-5"));
    m_agentScope = boundField(QStringLiteral("Agent / API key scope (optional)"), QStringLiteral("agentScopeField"),
        &EditorForm::agentScope, QStringLiteral("e.g. key:abc, user:123"));
    // The count is stored in the form as text, so input that is not a number reaches the form
    // exactly as typed.
    m_agentCount = EditorWidgets::textField(
        QStringLiteral("Agents using this account"), QStringLiteral("agentCountField"), QStringLiteral("0"));
    m_agentCount->setFixedWidth(kAgentCountWidth);
    connect(m_agentCount, &QLineEdit::textEdited, this,
        [this](const QString &text) { change([text](EditorForm &form) { form.agentCount = text; }); });
    m_roster = boundField(QStringLiteral("Agent roster (optional)"), QStringLiteral("rosterField"),
        &EditorForm::agentRosterText, QStringLiteral("Atlas, Nova, Relay"));

    QWidget *identityBox = titled(m_identity, EditorRules::identityLabel(AccountKind::consumer));
    // This is the name titled() gives the title, so setInput can retitle it later. Renaming the
    // field's object name would make this lookup return null.
    m_identityTitle = identityBox->findChild<QLabel *>(QStringLiteral("identityFieldTitle"));
    column->addWidget(identityBox);
    column->addWidget(titled(m_modelScope, QStringLiteral("Primary model scope (optional)")));
    column->addWidget(titled(m_agentScope, QStringLiteral("Agent / API key scope (optional)")));
    auto *agentsLabel = Labels::plain(QStringLiteral("Agents using this account"), TextStyle::body, Palette::text());
    agentsLabel->setBuddy(m_agentCount);
    column->addWidget(row(agentsLabel, m_agentCount, QStringLiteral("agentCountRow")));
    column->addWidget(titled(m_roster, QStringLiteral("Agent roster (optional)")));

    m_hasRenewal = new QCheckBox(QStringLiteral("Track renewal date"));
    m_hasRenewal->setObjectName(QStringLiteral("trackRenewalToggle"));
    Typography::apply(m_hasRenewal, TextStyle::body);
    column->addWidget(m_hasRenewal);
    // Toggling records hasRenewalDate only; the renewal row is shown or hidden by setInput, not
    // here.
    connect(m_hasRenewal, &QCheckBox::toggled, this,
        [this](bool on) { change([on](EditorForm &form) { form.hasRenewalDate = on; }); });
    m_renewal = new QDateEdit;
    m_renewal->setObjectName(QStringLiteral("renewalPicker"));
    m_renewal->setAccessibleName(QStringLiteral("Renews"));
    m_renewal->setLocale(FormatLocale::qtDates());
    m_renewal->setCalendarPopup(true);
    FocusedWheel::install(m_renewal);
    m_renewal->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    auto *renewsLabel = Labels::plain(QStringLiteral("Renews"), TextStyle::body, Palette::text());
    renewsLabel->setBuddy(m_renewal);
    m_renewalRow = row(renewsLabel, m_renewal, QStringLiteral("renewalRow"));
    column->addWidget(m_renewalRow);
    // If setInput's update of the picker emits dateChanged, change() drops that signal because
    // m_updating is still set.
    connect(m_renewal, &QDateEdit::dateChanged, this, [this](const QDate &date) {
        // The picker shows the date only; the time of day the field held stays.
        const QDateTime held = dateTimeFromInstant(m_form.renewalDate);
        // For example, a held value at 14:30 and a newly picked day give that day at 14:30. When
        // no valid value is held, the picked day starts at 00:00.
        const Instant picked = instantFromDateTime(QDateTime(date, held.isValid() ? held.time() : QTime(0, 0)));
        change([picked](EditorForm &form) { form.renewalDate = picked; });
    });

    // This field and the override field both write planName. setInput shows only one of them,
    // depending on whether detected metadata is present.
    m_plan = boundField(
        QStringLiteral("Plan / project override (optional)"), QStringLiteral("planField"), &EditorForm::planName);
    column->addWidget(titled(m_plan, QStringLiteral("Plan / project override (optional)")));

    // The detected summary replaces the plain plan field once the form carries detected metadata:
    // a badge, the detected name, a signal line, and a collapsed override group.
    m_summary = new QWidget;
    m_summary->setObjectName(QStringLiteral("detectedSummary"));
    auto *summary = new QVBoxLayout(m_summary);
    summary->setContentsMargins(0, 0, 0, 0);
    summary->setSpacing(Metrics::kHeadingSpacing);
    auto *badge = new QHBoxLayout;
    badge->setSpacing(Metrics::kBadgeSymbolSpacing);
    badge->addWidget(new SymbolView(QStringLiteral("wand.and.stars"), kDetectedSymbolSize, Palette::green()));
    auto *detected = Labels::plain(
        QStringLiteral("Detected automatically"), TextStyle::caption, Palette::green(), QFont::DemiBold);
    detected->setObjectName(QStringLiteral("detectedBadge"));
    badge->addWidget(detected);
    badge->addStretch(1);
    summary->addLayout(badge);
    m_detectedName = Labels::plain(QString(), TextStyle::body, Palette::text(), QFont::DemiBold);
    m_detectedName->setObjectName(QStringLiteral("detectedName"));
    summary->addWidget(m_detectedName);
    m_signalLine = EditorWidgets::note(QString(), QStringLiteral("signalLine"));
    summary->addWidget(m_signalLine);
    m_overrideGroup = new CollapsibleGroup(QStringLiteral("Override the detected label"));
    m_overrideGroup->setObjectName(QStringLiteral("overrideGroup"));
    m_overridePlan = boundField(
        QStringLiteral("Plan / project override"), QStringLiteral("overridePlanField"), &EditorForm::planName);
    m_overrideGroup->contentLayout()->addWidget(titled(m_overridePlan, QStringLiteral("Plan / project override")));
    summary->addWidget(m_overrideGroup);
    column->addWidget(m_summary);

    column->addWidget(EditorWidgets::note(QStringLiteral("Use labels such as Personal, Work, or Family to keep "
                                                         "multiple accounts for the same provider distinct."),
        QStringLiteral("labelAdvice")));
}

// Creates a text field that writes its text into the given QString member of the form on each user
// edit. textEdited is not emitted by programmatic setText, so setInput never produces edits
// through this path.
QLineEdit *AdvancedDetailsSection::boundField(
    const QString &label, const QString &objectName, QString EditorForm::*field, const QString &placeholder)
{
    QLineEdit *edit = EditorWidgets::textField(label, objectName, placeholder);
    connect(edit, &QLineEdit::textEdited, this,
        [this, field](const QString &text) { change([field, text](EditorForm &form) { form.*field = text; }); });
    return edit;
}

void AdvancedDetailsSection::change(const EditorFormChange &change) const
{
    // Edits are dropped while setInput is writing the widgets, and also when no callback was
    // given.
    if (!m_updating && m_onEdit)
        m_onEdit(change);
}

void AdvancedDetailsSection::setInput(const EditorSectionInput &input)
{
    // The stored copy is what the renewal picker's handler reads to keep the time of day.
    m_form = input.form;
    const EditorForm &form = m_form;
    // The flag is raised before any widget is touched and lowered only at the end, so change()
    // ignores every signal emitted in between.
    m_updating = true;
    const QString identityLabel = EditorRules::identityLabel(form.accountKind);
    m_identity->setPlaceholderText(identityLabel);
    ReaderText::setName(m_identity, identityLabel);
    m_identityTitle->setText(identityLabel);
    EditorWidgets::showText(m_identity, form.identityDetail);
    EditorWidgets::showText(m_modelScope, form.modelScope);
    EditorWidgets::showText(m_agentScope, form.agentScope);
    EditorWidgets::showText(m_agentCount, form.agentCount);
    EditorWidgets::showText(m_roster, form.agentRosterText);
    m_hasRenewal->setChecked(form.hasRenewalDate);
    // The hand-over happens before the row is hidden, while it may still hold the focus, and
    // passes the focus to the checkbox.
    if (!form.hasRenewalDate)
        ShownFocus::handOver(m_renewalRow, m_hasRenewal);
    m_renewalRow->setVisible(form.hasRenewalDate);
    EditorWidgets::showInstant(m_renewal, form.renewalDate);

    const bool hasMetadata = form.detectedMetadata.has_value();
    // The plan field's parent is the box that titled() built, so its title hides together with it.
    m_plan->parentWidget()->setVisible(!hasMetadata);
    m_summary->setVisible(hasMetadata);
    // Both plan fields are filled every time, so the hidden one already holds the current text
    // when the metadata state switches which one is shown.
    EditorWidgets::showText(m_plan, form.planName);
    EditorWidgets::showText(m_overridePlan, form.planName);
    if (hasMetadata) {
        m_detectedName->setText(EditorRules::detectedName(*form.detectedMetadata));
        m_signalLine->setText(EditorRules::signalLine(EditorRules::limitedWindowCount(*form.detectedMetadata)));
        // The override starts collapsed each time the summary appears.
        if (!m_hadMetadata)
            m_overrideGroup->setExpanded(false);
    }
    // Recorded after the check above, so the override group collapses only on the change from no
    // metadata to metadata, not on every refresh while the summary stays up.
    m_hadMetadata = hasMetadata;
    m_updating = false;
}

} // namespace tallyvane
