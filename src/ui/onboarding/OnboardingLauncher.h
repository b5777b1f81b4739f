#pragma once

class QWidget;

namespace tallyvane {

class MainWindowController;
class OnboardingDialog;

// Makes the wizard for a main window, joined to that window's controller: the account it makes is created and
// selected there, the sample workspace and the finish go there, and the sheet can be closed by other means only
// while the controller allows it.
class OnboardingLauncher {
public:
    OnboardingLauncher() = delete;

    // The dialog is not shown yet: the window presents it.
    static OnboardingDialog *make(MainWindowController &controller, QWidget *parent);
};

} // namespace tallyvane
