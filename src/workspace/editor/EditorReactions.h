#pragma once

#include "domain/AIProvider.h"
#include "workspace/editor/EditorForm.h"

#include <QString>

namespace tallyvane {

// How the editor's fields follow each other. Every change of the connection mode or the provider, whatever made
// it, goes through `follow`, so the dependent fields never disagree with the choice on screen.
class EditorReactions {
public:
    EditorReactions() = delete;

    static const QString kSignedOutMessage;

    // Resets what depends on the mode and the provider when they differ between `before` and `form`:
    // a new mode clears the detected metadata, leaving sample mode turns sample data off, leaving the API-key mode
    // clears the typed key, and any mode but the provider page clears the test message and the opened mark;
    // a new provider clears the detected metadata, the test message and the opened mark.
    static void follow(const EditorForm &before, EditorForm &form);

    // A provider tile: the API-key mode belongs to OpenAI, so another provider moves it to manual tracking.
    static void chooseProvider(EditorForm &form, AIProvider provider);
    // The second authentication tile: "Official API key" for OpenAI, "Manual tracking" for the others.
    static void chooseSecondTile(EditorForm &form);
    // The form's part of opening the provider page.
    static void openProviderPage(EditorForm &form);
    // The form's part of a sign-out: manual tracking, no key, no metadata, and the sign-out sentence.
    static void signOut(EditorForm &form);
};

} // namespace tallyvane
