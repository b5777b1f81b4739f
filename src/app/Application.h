#pragma once

namespace tallyvane {

// The program: builds the store before any window, chooses the desktop's services, shows the main window and runs
// the event loop. Answers the process's exit code.
class Application {
public:
    Application() = delete;

    static int run(int argc, char **argv);

    // Names the app to the desktop (name, version, the desktop entry it is installed as); before any window.
    static void installIdentity();

    // Gives every window of the app (main window, settings, dialogs) the app's own icon rather than Qt's.
    static void installWindowIcon();
};

} // namespace tallyvane
