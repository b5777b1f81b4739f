/*
 * Builds the two dialog factories the main window calls. The editor factory turns one editor
 * request into an account editor dialog backed by a session the controller makes. The onboarding
 * factory hands its work to the onboarding launcher. The only state either keeps is the URL opener
 * the editor factory captures.
 */
#include "ui/shell/SheetFactories.h"

#include "ui/editor/AccountEditorDialog.h"
#include "ui/onboarding/OnboardingDialog.h"
#include "ui/onboarding/OnboardingLauncher.h"
#include "ui/shell/DesktopUrlOpener.h"
#include "workspace/MainWindowController.h"
#include "workspace/editor/AccountEditorSession.h"

namespace tallyvane::SheetFactories {

EditorSheetFactory editor()
{
    // One opener for every editor this window opens.
    auto urlOpener = std::make_shared<DesktopUrlOpener>();
    return
        [urlOpener](MainWindowController &controller, const EditorSheetRequest &request, QWidget *parent) -> QDialog * {
            // Only an edit request carries an account id to the session; any other kind of state
            // passes std::nullopt.
            const std::optional<QUuid> accountID = request.state.kind == EditorState::Kind::edit
                ? std::optional<QUuid>(request.state.accountID)
                : std::nullopt;
            auto *editor = new AccountEditorDialog(controller.makeEditorSession(accountID, urlOpener), parent);
            // The connection's context is the editor itself, so it ends with the dialog; the flag
            // passed with the id is ignored, and an empty onSaved is skipped.
            QObject::connect(
                editor, &AccountEditorDialog::accountSaved, editor, [onSaved = request.onSaved](const QUuid &id, bool) {
                    if (onSaved)
                        onSaved(id);
                });
            return editor;
        };
}

OnboardingSheetFactory onboarding()
{
    return [](MainWindowController &controller, QWidget *parent) -> QDialog * {
        return OnboardingLauncher::make(controller, parent);
    };
}

} // namespace tallyvane::SheetFactories
