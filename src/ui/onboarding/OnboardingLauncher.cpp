/*
 * Builds an onboarding dialog wired to one main-window controller. Every callback captures a
 * QPointer to the controller rather than a reference, so it checks whether the controller still
 * exists before it acts. Once the controller is gone, account creation reports false, the sample
 * workspace and the finish do nothing, label checks find no duplicate, and dismissal is allowed.
 */
#include "ui/onboarding/OnboardingLauncher.h"

#include "domain/OnboardingValidation.h"
#include "platform/DesktopMotion.h"
#include "store/ProviderAccount.h"
#include "ui/components/SystemClipboard.h"
#include "ui/onboarding/OnboardingDialog.h"
#include "workspace/MainWindowController.h"

#include <QPointer>

namespace tallyvane {

namespace {

// The display names of the controller's accounts, in the order accounts() returns them.
QStringList displayNames(const MainWindowController &controller)
{
    QStringList names;
    for (const auto &account : controller.accounts())
        names.append(account->displayName());
    return names;
}

} // namespace

OnboardingDialog *OnboardingLauncher::make(MainWindowController &controller, QWidget *parent)
{
    const QPointer<MainWindowController> host(&controller);
    OnboardingSession::Callbacks callbacks {
        .onCreateAccount = [host](const OnboardingDraft &draft,
                               QString &failure) { return host && host->createOnboardingAccount(draft, &failure); },
        .onExploreSample =
            [host] {
                if (host)
                    host->actions().createDemoAccounts();
            },
        .onFinish =
            [host] {
                if (host)
                    host->finishOnboarding();
            },
        .dismiss = {},
    };
    // existingLabels is a snapshot taken now; labelExists below rereads the accounts on every
    // call.
    OnboardingSession::Context context { .existingLabels = displayNames(controller),
        // Asked with the accounts as they are at that moment, not as they were when the wizard opened.
        .labelExists =
            [host](const QString &label) {
                return host && OnboardingValidation::duplicateLabel(label, displayNames(*host));
            },
        .clock = controller.sharedClock(),
        .connector = ConnectionTest::openAIConnector() };
    OnboardingDialog::Options options { .reduceMotion = DesktopMotion::prefersReducedMotion(),
        .clipboard = std::make_shared<SystemClipboard>(),
        .mayDismiss = [host] { return !host || host->isOnboardingDismissible(); } };
    // The dialog belongs to parent through Qt's ownership, and the caller gets a raw pointer.
    return new OnboardingDialog(controller.settings(), callbacks, context, options, parent);
}

} // namespace tallyvane
