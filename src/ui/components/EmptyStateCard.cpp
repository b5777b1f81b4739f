/*
 * Builds a padded, rounded card that stacks a tray symbol, a title, a message and an optional
 * prominent button, each centred and given an object name to be found by. The texts and the
 * callback are kept as copies; setInput and setCallbacks both end in refreshAction, which decides
 * from the stored pair whether the button shows and sets its caption.
 */
#include "ui/components/EmptyStateCard.h"

#include "ui/theme/ActionText.h"
#include "ui/theme/Labels.h"
#include "ui/theme/Metrics.h"
#include "ui/theme/Palette.h"
#include "ui/theme/ProminentButton.h"
#include "ui/theme/SymbolView.h"
#include "ui/theme/WrappedLabel.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tallyvane {

namespace {

constexpr int kSymbolSize = 32;

} // namespace

bool EmptyStateCard::showsAction(const Input &input, const Callbacks &callbacks)
{
    // Both halves are needed: a caption with no callback, or a callback with no caption, leaves
    // the button hidden.
    return input.actionTitle.has_value() && static_cast<bool>(callbacks.action);
}

EmptyStateCard::EmptyStateCard(const Input &input, const Callbacks &callbacks, QWidget *parent)
    : RoundedBox(RoundedBox::material(Metrics::kLargeCardRadius), parent)
    , m_callbacks(callbacks)
    , m_title(Labels::plain(QString(), TextStyle::title3, Palette::text(), QFont::DemiBold))
    , m_message(new WrappedLabel)
    , m_action(new ProminentButton(QString(), this))
{
    auto *symbol = new SymbolView(QStringLiteral("tray"), kSymbolSize, Palette::secondaryText());
    symbol->setObjectName(QStringLiteral("symbol"));
    m_title->setObjectName(QStringLiteral("title"));
    m_message->setObjectName(QStringLiteral("message"));
    m_action->setObjectName(QStringLiteral("action"));
    Typography::apply(m_message, TextStyle::body);
    Labels::setColor(m_message, Palette::secondaryText());
    m_message->setAlignment(Qt::AlignHCenter);
    m_message->setMaximumWidth(kMessageMaxWidth);
    // Reads the stored callback at click time, so one set later by setCallbacks runs without
    // reconnecting.
    connect(m_action, &QPushButton::clicked, this, [this] {
        if (m_callbacks.action)
            m_callbacks.action();
    });

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(
        Metrics::kLargeCardPadding, Metrics::kLargeCardPadding, Metrics::kLargeCardPadding, Metrics::kLargeCardPadding);
    stack->setSpacing(Metrics::kStackSpacing);
    stack->addWidget(symbol, 0, Qt::AlignHCenter);
    stack->addWidget(m_title, 0, Qt::AlignHCenter);
    stack->addWidget(m_message, 0, Qt::AlignHCenter);
    stack->addWidget(m_action, 0, Qt::AlignHCenter);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Called last because it needs the labels and the button built above; the title and button
    // hold empty text until then.
    setInput(input);
}

void EmptyStateCard::setInput(const Input &input)
{
    m_input = input;
    m_title->setText(input.title);
    m_message->setText(input.message);
    refreshAction();
}

void EmptyStateCard::setCallbacks(const Callbacks &callbacks)
{
    m_callbacks = callbacks;
    refreshAction();
}

void EmptyStateCard::refreshAction()
{
    // Hidden widgets take no room in the stack, so without a button there is no gap for one.
    m_action->setVisible(showsAction(m_input, m_callbacks));
    // Without a caption the button gets an empty text, so a hidden button never keeps the previous
    // caption.
    m_action->setText(ActionText::escaped(m_input.actionTitle.value_or(QString())));
}

} // namespace tallyvane
