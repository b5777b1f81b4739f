#include "ui/onboarding/ApiKeyBlock.h"

#include "ui/components/BusyFocus.h"
#include "ui/components/ReaderText.h"
#include "ui/components/SecretField.h"
#include "ui/onboarding/OnboardingButtons.h"
#include "ui/onboarding/SymbolLabel.h"
#include "ui/theme/Labels.h"
#include "ui/theme/Metrics.h"
#include "ui/theme/Palette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace tallyvane {

namespace {

constexpr int kProgressWidth = 48;
constexpr int kProgressHeight = 6;

void run(const std::function<void()> &callback)
{
    if (callback)
        callback();
}

} // namespace

ApiKeyBlock::ApiKeyBlock(const Input &input, Callbacks callbacks, QWidget *parent)
    : QWidget(parent)
    , m_callbacks(std::move(callbacks))
{
    QLabel *title = Labels::plain(QStringLiteral("Paste your organization admin key"), TextStyle::subheadline,
        Palette::text(), QFont::DemiBold, this);
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("keyField"));
    SecretField::mask(m_field);
    m_field->setPlaceholderText(QStringLiteral("sk-\u2026"));
    m_field->setAccessibleName(QStringLiteral("Organization admin key"));
    title->setBuddy(m_field);
    m_busyFocus = new BusyFocus(m_field, this);
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_callbacks.onKeyChanged)
            m_callbacks.onKeyChanged(text);
    });
    auto *keychain = new SymbolLabel(
        SymbolLabel::Input { .symbol = QStringLiteral("lock.fill"),
            .text = QStringLiteral("We\u2019ll save it in the system keychain and use it only when you press Refresh."),
            .style = TextStyle::caption,
            .color = Palette::secondaryText(),
            .weight = std::nullopt },
        this);
    keychain->setObjectName(QStringLiteral("keychainNote"));

    QPushButton *paste = OnboardingButtons::bordered(QStringLiteral("Paste key"), this);
    paste->setObjectName(QStringLiteral("pasteButton"));
    m_test = new QPushButton(this);
    m_test->setObjectName(QStringLiteral("testButton"));
    m_test->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("testProgress"));
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedSize(kProgressWidth, kProgressHeight);
    m_progress->setAccessibleName(QStringLiteral("Checking"));
    m_cancel = OnboardingButtons::link(QStringLiteral("Cancel"), TextStyle::caption, this);
    m_cancel->setObjectName(QStringLiteral("cancelTestButton"));
    m_message = Labels::plain(QString(), TextStyle::caption, Palette::secondaryText(), std::nullopt, this);
    m_message->setWordWrap(true);
    m_message->setObjectName(QStringLiteral("testMessage"));
    connect(paste, &QPushButton::clicked, this, [this] { run(m_callbacks.onPaste); });
    connect(m_test, &QPushButton::clicked, this, [this] { run(m_callbacks.onTest); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { run(m_callbacks.onCancel); });

    QLabel *detects = Labels::plain(QStringLiteral("The connection check also reads provider-reported project names "
                                                   "and rate-limit ceilings when available. Nothing is guessed from "
                                                   "a marketing tier."),
        TextStyle::caption, Palette::secondaryText(), std::nullopt, this);
    detects->setWordWrap(true);
    QPushButton *manual = OnboardingButtons::link(QStringLiteral("Set up manually instead"), TextStyle::caption, this);
    manual->setObjectName(QStringLiteral("manualInsteadButton"));
    connect(manual, &QPushButton::clicked, this, [this] { run(m_callbacks.onManualInstead); });

    auto *actions = new QHBoxLayout;
    actions->setSpacing(Metrics::kLineSpacing);
    actions->addWidget(paste);
    actions->addWidget(m_test);
    actions->addWidget(m_progress);
    actions->addWidget(m_cancel);
    actions->addWidget(m_message, 1);
    // Takes the room the message leaves while it is hidden, so the buttons stay together at the leading edge.
    actions->addStretch(0);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kInset, kInset, kInset, kInset);
    layout->setSpacing(Metrics::kPanelSpacing);
    layout->addWidget(title);
    layout->addWidget(m_field);
    layout->addWidget(keychain);
    layout->addLayout(actions);
    layout->addWidget(detects);
    layout->addWidget(manual, 0, Qt::AlignLeft);
    setInput(input);
}

void ApiKeyBlock::setInput(const Input &input)
{
    if (m_field->text() != input.apiKey)
        m_field->setText(input.apiKey);
    m_test->setText(input.isTesting ? QStringLiteral("Checking\u2026") : QStringLiteral("Test connection"));
    ReaderText::setName(m_test, m_test->text());
    // The result of the last check is the description of the button that starts one, where the focus comes back as
    // a check ends: a reader says it with the button, and again whenever the user returns there, until the next
    // check or another key takes the message away. Set before the focus lands, so it is said as it lands.
    ReaderText::setDescription(m_test, !input.isTesting && input.message ? *input.message : QString());
    const bool cancelHadFocus = m_cancel->hasFocus();
    m_busyFocus->setEnabled(m_test, !input.isTesting && !input.apiKey.trimmed().isEmpty());
    // A check that ends with the keyboard on Cancel (cancelled by it, or ended meanwhile) hands the keyboard back as
    // any check does. Left to Qt, Cancel going away passes it on to "Set up manually instead", where the next Return,
    // meant to test again, would empty the key.
    if (!input.isTesting && cancelHadFocus)
        (m_test->isEnabled() ? static_cast<QWidget *>(m_test) : m_field)->setFocus(Qt::OtherFocusReason);
    m_progress->setVisible(input.isTesting);
    m_cancel->setVisible(input.isTesting);
    m_message->setVisible(input.message.has_value());
    m_message->setText(input.message.value_or(QString()));
    // A failed check reads as the wizard's other errors do.
    Labels::setColor(
        m_message, input.verified ? Palette::green() : (input.failed ? Palette::red() : Palette::secondaryText()));
    Typography::apply(
        m_message, TextStyle::caption, input.failed ? std::optional<QFont::Weight>(QFont::DemiBold) : std::nullopt);
}

void ApiKeyBlock::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::withOpacity(Palette::accent(), kFillOpacity));
    painter.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
}

} // namespace tallyvane
