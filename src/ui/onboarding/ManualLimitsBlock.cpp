/*
 * Shows the manual limits editor: a unit picker, two ManualEntryPair widgets for the current and
 * weekly windows, two preview lines, two confirmation checkboxes and a fixed hint. Each pair's
 * callbacks are wrapped so the block reports which field or which window changed. Edits do not
 * change the block by themselves; new values arrive only when the owner calls setInput again.
 * setInput holds m_updating while it writes the picker and checkboxes, so their signals are not
 * sent back out. paintEvent fills the block's rect with a faint rounded panel behind the layout.
 */
#include "ui/onboarding/ManualLimitsBlock.h"

#include "ui/components/LabelledComboBox.h"
#include "ui/onboarding/ManualEntryPair.h"
#include "ui/onboarding/OnboardingViewRules.h"
#include "ui/onboarding/SymbolLabel.h"
#include "ui/theme/Labels.h"
#include "ui/theme/Metrics.h"
#include "ui/theme/Palette.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace tallyvane {

namespace {

constexpr int kPairGap = 16;

// Groups a checkbox with a wrapped orange note in one widget, so a single setVisible shows or
// hides both. Adding the checkbox to the box's layout moves it into the box, and its reader name
// is its own text.
QWidget *confirmation(QCheckBox *toggle, const QString &note, QWidget *parent)
{
    auto *box = new QWidget(parent);
    Typography::apply(toggle, TextStyle::caption, QFont::DemiBold);
    toggle->setAccessibleName(toggle->text());
    QLabel *explanation = Labels::plain(note, TextStyle::caption, Palette::orange(), std::nullopt, box);
    explanation->setWordWrap(true);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Metrics::kTightSpacing);
    layout->addWidget(toggle);
    layout->addWidget(explanation);
    return box;
}

// With no line the label is hidden and its text cleared, so an old preview is not left behind.
void setPreview(QLabel *label, const std::optional<QString> &line)
{
    label->setVisible(line.has_value());
    label->setText(line.value_or(QString()));
}

} // namespace

ManualLimitsBlock::ManualLimitsBlock(const Input &input, Callbacks callbacks, QWidget *parent)
    : QWidget(parent)
    , m_callbacks(std::move(callbacks))
{
    QLabel *title = Labels::plain(
        QStringLiteral("Limits to watch"), TextStyle::subheadline, Palette::text(), QFont::DemiBold, this);
    m_unit = new LabelledComboBox(this);
    m_unit->setObjectName(QStringLiteral("unitPicker"));
    m_unit->setAccessibleName(QStringLiteral("Unit"));
    m_unit->setFixedWidth(kUnitPickerWidth);
    // Item data is the unit cast to int; the change handler casts it back, and setInput looks it
    // up with the same cast.
    for (const UsageUnit unit : OnboardingViewRules::manualUnits())
        m_unit->addItem(OnboardingViewRules::unitOptionTitle(unit), static_cast<int>(unit));
    connect(m_unit, &QComboBox::currentIndexChanged, this, [this](int index) {
        // index >= 0 skips the -1 the picker reports when it is left with no item, for example
        // when setInput finds no match for the stored unit.
        if (!m_updating && index >= 0 && m_callbacks.onUnitChanged)
            m_callbacks.onUnitChanged(static_cast<UsageUnit>(m_unit->itemData(index).toInt()));
    });
    QLabel *explanation = Labels::plain(QStringLiteral("Add one or both windows. For resets, choose a real time, say "
                                                       "the provider does not provide one, or add it later."),
        TextStyle::caption, Palette::secondaryText(), std::nullopt, this);
    explanation->setWordWrap(true);

    // Each call returns a handler bound to one focus field, so all four line edits share one
    // callback that names the field. For example, text(weeklyLimit) turns an edit into
    // onTextChanged(weeklyLimit, value).
    const auto text = [this](OnboardingFocusField field) {
        return [this, field](const QString &value) {
            if (m_callbacks.onTextChanged)
                m_callbacks.onTextChanged(field, value);
        };
    };
    // The flag names the window: the current pair gets false and the weekly pair gets true, for
    // both reset callbacks.
    const auto resetMode = [this](bool weekly) {
        return [this, weekly](OnboardingResetMode mode) {
            if (m_callbacks.onResetModeChanged)
                m_callbacks.onResetModeChanged(weekly, mode);
        };
    };
    const auto resetDate = [this](bool weekly) {
        return [this, weekly](Instant date) {
            if (m_callbacks.onResetDateChanged)
                m_callbacks.onResetDateChanged(weekly, date);
        };
    };
    // Both pairs start empty; setInput at the end of the constructor gives them titles and values.
    m_current = new ManualEntryPair(ManualEntryPair::Input {},
        ManualEntryPair::Callbacks { text(OnboardingFocusField::shortUsed), text(OnboardingFocusField::shortLimit),
            resetMode(false), resetDate(false) },
        this);
    m_current->setObjectName(QStringLiteral("currentPair"));
    m_weekly = new ManualEntryPair(ManualEntryPair::Input {},
        ManualEntryPair::Callbacks { text(OnboardingFocusField::weeklyUsed), text(OnboardingFocusField::weeklyLimit),
            resetMode(true), resetDate(true) },
        this);
    m_weekly->setObjectName(QStringLiteral("weeklyPair"));

    m_currentPreview = Labels::plain(QString(), TextStyle::caption, Palette::secondaryText(), QFont::DemiBold, this);
    m_currentPreview->setObjectName(QStringLiteral("currentPreview"));
    m_weeklyPreview = Labels::plain(QString(), TextStyle::caption, Palette::secondaryText(), QFont::DemiBold, this);
    m_weeklyPreview->setObjectName(QStringLiteral("weeklyPreview"));

    m_overageToggle = new QCheckBox(QStringLiteral("These numbers include an overage"), this);
    m_overageToggle->setObjectName(QStringLiteral("overageToggle"));
    m_overage = confirmation(
        m_overageToggle, QStringLiteral("The dashboard will keep the overage visible as Action needed."), this);
    // toggled also fires when setInput calls setChecked, so the m_updating guard keeps those
    // writes from being reported as confirmations.
    connect(m_overageToggle, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_updating && m_callbacks.onOverageConfirmed)
            m_callbacks.onOverageConfirmed(on);
    });
    m_overdueToggle = new QCheckBox(QStringLiteral("This reset has already happened"), this);
    m_overdueToggle->setObjectName(QStringLiteral("overdueToggle"));
    m_overdue = confirmation(
        m_overdueToggle, QStringLiteral("The dashboard will show this window as overdue until you update it."), this);
    connect(m_overdueToggle, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_updating && m_callbacks.onOverdueConfirmed)
            m_callbacks.onOverdueConfirmed(on);
    });
    auto *rule = new SymbolLabel(SymbolLabel::Input { .symbol = QStringLiteral("info.circle"),
                                     .text = QStringLiteral("Used can be 0. A limit must be greater than 0."),
                                     .style = TextStyle::caption,
                                     .color = Palette::secondaryText(),
                                     .weight = std::nullopt },
        this);

    // The picker's title is not shown; it names the picker for a reader.
    QLabel *unitTitle
        = Labels::plain(QStringLiteral("Unit"), TextStyle::caption, Palette::secondaryText(), std::nullopt, this);
    unitTitle->setObjectName(QStringLiteral("unitTitle"));
    unitTitle->setBuddy(m_unit);
    unitTitle->hide();
    auto *header = new QHBoxLayout;
    header->addWidget(title);
    header->addStretch(1);
    header->addWidget(unitTitle);
    header->addWidget(m_unit);
    auto *pairs = new QHBoxLayout;
    pairs->setSpacing(kPairGap);
    pairs->addWidget(m_current, 1, Qt::AlignTop);
    pairs->addWidget(m_weekly, 1, Qt::AlignTop);
    auto *layout = new QVBoxLayout(this);
    // The kInset margins keep the controls inside the rounded panel that paintEvent fills.
    layout->setContentsMargins(kInset, kInset, kInset, kInset);
    layout->setSpacing(Metrics::kLineSpacing);
    layout->addLayout(header);
    layout->addWidget(explanation);
    layout->addLayout(pairs);
    layout->addWidget(m_currentPreview);
    layout->addWidget(m_weeklyPreview);
    layout->addWidget(m_overage);
    layout->addWidget(m_overdue);
    layout->addWidget(rule);
    // Fills the picker, pairs, previews and toggles; until then the confirmations are visible and
    // unchecked.
    setInput(input);
}

void ManualLimitsBlock::setInput(const Input &input)
{
    m_updating = true;
    const OnboardingFields &fields = input.fields;
    // When the stored unit is not among the manual units, findData gives -1 and the picker shows
    // no choice, which the guarded handler ignores.
    m_unit->setCurrentIndex(m_unit->findData(static_cast<int>(fields.manualUnit)));
    // The titles also prefix each field's reader name, e.g. "Current window used".
    m_current->setInput(ManualEntryPair::Input { QStringLiteral("Current window"), fields.shortUsed, fields.shortLimit,
        fields.shortResetMode, fields.shortResetDate });
    m_weekly->setInput(ManualEntryPair::Input { QStringLiteral("Weekly"), fields.weeklyUsed, fields.weeklyLimit,
        fields.weeklyResetMode, fields.weeklyResetDate });
    setPreview(m_currentPreview, OnboardingViewRules::currentPreviewLine(fields));
    setPreview(m_weeklyPreview, OnboardingViewRules::weeklyPreviewLine(fields));
    // Whether a confirmation shows depends only on the rules, not on the checkbox; a hidden
    // checkbox still takes the stored state on the next line.
    m_overage->setVisible(OnboardingViewRules::manualHasOverage(fields));
    m_overageToggle->setChecked(fields.manualOverageConfirmed);
    m_overdue->setVisible(OnboardingViewRules::manualHasPastReset(fields, input.now));
    m_overdueToggle->setChecked(fields.overdueResetConfirmed);
    m_updating = false;
}

// Only the four line edits are focus targets here; label, apiKey and choice give nullptr, which
// ConnectionPage::field passes back to its caller.
QLineEdit *ManualLimitsBlock::field(OnboardingFocusField field) const
{
    switch (field) {
    case OnboardingFocusField::shortUsed:
        return m_current->usedField();
    case OnboardingFocusField::shortLimit:
        return m_current->limitField();
    case OnboardingFocusField::weeklyUsed:
        return m_weekly->usedField();
    case OnboardingFocusField::weeklyLimit:
        return m_weekly->limitField();
    case OnboardingFocusField::label:
    case OnboardingFocusField::apiKey:
    case OnboardingFocusField::choice:
        break;
    }
    return nullptr;
}

void ManualLimitsBlock::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Drawn with no pen, so only the faint fill of the text colour marks the panel's bounds.
    painter.setBrush(Palette::withOpacity(Palette::text(), kFillOpacity));
    painter.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
}

} // namespace tallyvane
