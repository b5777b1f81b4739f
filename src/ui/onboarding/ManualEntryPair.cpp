#include "ui/onboarding/ManualEntryPair.h"

#include "domain/EnumRaw.h"
#include "ui/theme/Labels.h"
#include "ui/theme/Metrics.h"
#include "ui/theme/Palette.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cmath>

namespace tallyvane {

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
    m_reset = new QComboBox(this);
    m_reset->setObjectName(QStringLiteral("resetPicker"));
    for (const OnboardingResetMode mode : allCases<OnboardingResetMode>())
        m_reset->addItem(title(mode), rawValue(mode));
    m_date = new QDateTimeEdit(this);
    m_date->setObjectName(QStringLiteral("resetDatePicker"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
    Typography::apply(m_date, TextStyle::caption);

    connect(m_used, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_callbacks.onUsedChanged)
            m_callbacks.onUsedChanged(text);
    });
    connect(m_limit, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_callbacks.onLimitChanged)
            m_callbacks.onLimitChanged(text);
    });
    connect(m_reset, &QComboBox::currentIndexChanged, this, [this](int index) {
        const std::optional<OnboardingResetMode> mode
            = fromRaw<OnboardingResetMode>(m_reset->itemData(index).toString());
        if (!m_updating && mode && m_callbacks.onResetModeChanged)
            m_callbacks.onResetModeChanged(*mode);
    });
    connect(m_date, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime &dateTime) {
        const Instant instant = instantFromDateTime(dateTime);
        if (!m_updating && std::isfinite(instant) && m_callbacks.onResetDateChanged)
            m_callbacks.onResetDateChanged(instant);
    });

    auto *amounts = new QHBoxLayout;
    amounts->setSpacing(Metrics::kPanelSpacing);
    amounts->addWidget(m_used, 1);
    amounts->addWidget(slash);
    amounts->addWidget(m_limit, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Metrics::kPanelSpacing);
    layout->addWidget(m_title);
    layout->addLayout(amounts);
    layout->addWidget(m_reset);
    layout->addWidget(m_date);
    setInput(input);
}

void ManualEntryPair::setInput(const Input &input)
{
    m_updating = true;
    m_title->setText(input.title);
    m_used->setAccessibleName(input.title + QStringLiteral(" used"));
    m_limit->setAccessibleName(input.title + QStringLiteral(" limit"));
    m_reset->setAccessibleName(input.title + QStringLiteral(" reset"));
    m_date->setAccessibleName(input.title + QStringLiteral(" resets"));
    if (m_used->text() != input.used)
        m_used->setText(input.used);
    if (m_limit->text() != input.limit)
        m_limit->setText(input.limit);
    m_reset->setCurrentIndex(m_reset->findData(rawValue(input.resetMode)));
    // The picker shows minutes; it is set only when the stored time reads differently, so an untouched picker
    // never rounds the time away.
    const QDateTime shown = dateTimeFromInstant(input.resetDate);
    if (shown.isValid()
        && m_date->dateTime().toString(m_date->displayFormat()) != shown.toString(m_date->displayFormat()))
        m_date->setDateTime(shown);
    m_date->setVisible(input.resetMode == OnboardingResetMode::setTime);
    m_updating = false;
}

} // namespace tallyvane
