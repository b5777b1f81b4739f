#pragma once

#include "workspace/EditorState.h"

#include <QUuid>

#include <functional>

class QDialog;
class QWidget;

namespace tallyvane {

class MainWindowController;

// The two sheets the main window hosts, each made by a factory from the window's controller: the account editor for
// one editor request, and the first-run wizard. The window owns what is around them (modality, identity, closing);
// the dialog a factory makes only has to close itself when it is done.
struct EditorSheetRequest {
    EditorState state;
    // To be called after the editor saved the store, with the id of the account it saved.
    std::function<void(const QUuid &savedID)> onSaved;
};

using EditorSheetFactory
    = std::function<QDialog *(MainWindowController &controller, const EditorSheetRequest &request, QWidget *parent)>;
using OnboardingSheetFactory = std::function<QDialog *(MainWindowController &controller, QWidget *parent)>;

namespace SheetFactories {

// The app's account editor and first-run wizard.
EditorSheetFactory editor();
OnboardingSheetFactory onboarding();

} // namespace SheetFactories

} // namespace tallyvane
