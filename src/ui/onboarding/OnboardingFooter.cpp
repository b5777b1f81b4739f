/*
 * Builds the wizard card's bottom row and keeps it in step with the current page. The constructor
 * makes every button once, sends each click to its callback, lays the buttons out and calls
 * setInput last, so the first frame already matches the input page. Later page or testing changes
 * only show, hide, enable or disable those same buttons. defaultButton reads the page that
 * setInput last stored.
 */
#include "ui/onboarding/OnboardingFooter.h"

#include "ui/onboarding/OnboardingButtons.h"
#include "ui/theme/ProminentButton.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace tallyvane {

namespace {

constexpr int kSpacing = 10;

// The accessible name is the visible text, and the object name lets lookups by name find the
// button.
QPushButton *prominent(const QString &text, const QString &name, QWidget *parent)
{
    auto *button = new ProminentButton(text, parent);
    button->setAccessibleName(text);
    button->setObjectName(name);
    return button;
}

} // namespace

OnboardingFooter::OnboardingFooter(const Input &input, Callbacks callbacks, QWidget *parent)
    : QWidget(parent)
    , m_callbacks(std::move(callbacks))
{
    m_back = OnboardingButtons::borderless(QStringLiteral("Back"), this);
    m_back->setObjectName(QStringLiteral("backButton"));
    m_save = OnboardingButtons::link(QStringLiteral("Save for later"), TextStyle::body, this);
    m_save->setObjectName(QStringLiteral("saveForLaterButton"));
    m_continue = prominent(QStringLiteral("Continue"), QStringLiteral("continueButton"), this);
    m_add = prominent(QStringLiteral("Add subscription"), QStringLiteral("addSubscriptionButton"), this);
    m_another = OnboardingButtons::bordered(QStringLiteral("Add another subscription"), this);
    m_another->setObjectName(QStringLiteral("addAnotherButton"));
    m_dashboard = prominent(QStringLiteral("Open dashboard"), QStringLiteral("openDashboardButton"), this);

    // The member pointer is resolved against m_callbacks at click time, and an empty std::function
    // is skipped rather than called, which would throw std::bad_function_call.
    const auto bind = [this](QPushButton *button, std::function<void()> Callbacks::*callback) {
        connect(button, &QPushButton::clicked, this, [this, callback] {
            if (m_callbacks.*callback)
                (m_callbacks.*callback)();
        });
    };
    bind(m_back, &Callbacks::onBack);
    bind(m_save, &Callbacks::onSaveForLater);
    bind(m_continue, &Callbacks::onContinue);
    // Both forward buttons report the same onContinue; which step that performs is up to whoever
    // supplied the callback.
    bind(m_add, &Callbacks::onContinue);
    bind(m_another, &Callbacks::onAddAnother);
    bind(m_dashboard, &Callbacks::onOpenDashboard);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpacing);
    layout->addWidget(m_back);
    layout->addWidget(m_save);
    // The stretch keeps Back and Save at the left edge and pushes the forward buttons to the
    // right.
    layout->addStretch(1);
    layout->addWidget(m_continue);
    layout->addWidget(m_add);
    layout->addWidget(m_another);
    layout->addWidget(m_dashboard);
    setInput(input);
}

void OnboardingFooter::setInput(const Input &input)
{
    m_page = input.page;
    // Example: for connection, Back, Save and Add subscription show while Continue is hidden;
    // welcome and ready get neither Back nor Save.
    const bool middle = input.page == OnboardingPage::provider || input.page == OnboardingPage::name
        || input.page == OnboardingPage::connection;
    m_back->setVisible(middle);
    m_save->setVisible(middle);
    // While a test runs, Save and Add subscription stay visible but cannot be clicked.
    m_save->setEnabled(!input.isTesting);
    m_continue->setVisible(input.page == OnboardingPage::provider || input.page == OnboardingPage::name);
    m_add->setVisible(input.page == OnboardingPage::connection);
    m_add->setEnabled(!input.isTesting);
    m_another->setVisible(input.page == OnboardingPage::ready);
    m_dashboard->setVisible(input.page == OnboardingPage::ready);
}

QPushButton *OnboardingFooter::defaultButton() const
{
    switch (m_page) {
    case OnboardingPage::provider:
    case OnboardingPage::name:
        return m_continue;
    case OnboardingPage::connection:
        return m_add;
    case OnboardingPage::ready:
        return m_dashboard;
    // Welcome has no footer button to press, so it falls through to nullptr, as does any page
    // value not listed here.
    case OnboardingPage::welcome:
        break;
    }
    return nullptr;
}

} // namespace tallyvane
