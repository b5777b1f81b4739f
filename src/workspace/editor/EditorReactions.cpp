/*
 * Applies the editor's tile and button choices to the form, then keeps the dependent fields
 * consistent with them. Each entry point copies the form as `before`, makes its own changes, and
 * then calls `follow` with that copy. `follow` resets fields based on the difference, so it must
 * run after the edit. Anything that must survive the reset has to be set after `follow`, as
 * `signOut` does.
 */
#include "workspace/editor/EditorReactions.h"

namespace tallyvane {

const QString EditorReactions::kSignedOutMessage
    = QStringLiteral("Signed out. Choose Manual tracking, or reconnect the official OpenAI API key.");

void EditorReactions::follow(const EditorForm &before, EditorForm &form)
{
    // Picking the mode that is already set changes nothing here, so the metadata and the test
    // message stay.
    if (before.connectionMode != form.connectionMode) {
        if (before.connectionMode == ConnectionMode::mock)
            form.sampleDataEnabled = false;
        // A key belongs to the API-key mode only; leaving it must not leave a typed key behind to be stored.
        if (before.connectionMode == ConnectionMode::apiKey)
            form.secretInput.clear();
        form.detectedMetadata.reset();
        // The provider-page mode keeps the test message, so the sentence that `openProviderPage`
        // sets before calling `follow` survives.
        if (form.connectionMode != ConnectionMode::browser) {
            form.clearTestMessage();
            form.browserAuthOpened = false;
        }
    }
    if (before.provider != form.provider) {
        form.detectedMetadata.reset();
        form.clearTestMessage();
        form.browserAuthOpened = false;
    }
}

void EditorReactions::chooseProvider(EditorForm &form, AIProvider provider)
{
    // The copy is taken before the provider changes, so `follow` sees both the provider change and
    // any forced mode change.
    const EditorForm before = form;
    form.provider = provider;
    if (provider != AIProvider::openAI && form.connectionMode == ConnectionMode::apiKey)
        form.connectionMode = ConnectionMode::manual;
    follow(before, form);
}

void EditorReactions::chooseSecondTile(EditorForm &form)
{
    const EditorForm before = form;
    form.browserAuthOpened = false;
    // For example, OpenAI in sample mode moves to API-key mode; `follow` then also clears the
    // detected metadata.
    form.connectionMode = form.provider == AIProvider::openAI ? ConnectionMode::apiKey : ConnectionMode::manual;
    form.sampleDataEnabled = false;
    follow(before, form);
}

void EditorReactions::openProviderPage(EditorForm &form)
{
    const EditorForm before = form;
    form.connectionMode = ConnectionMode::browser;
    form.browserAuthOpened = true;
    form.sampleDataEnabled = false;
    // Set before `follow`; it survives only because the new mode is the provider page.
    form.setTestMessage(QStringLiteral("Opened the official ") + shortName(form.provider)
        + QStringLiteral(" page for reference. No browser credentials were imported."));
    follow(before, form);
}

void EditorReactions::signOut(EditorForm &form)
{
    const EditorForm before = form;
    form.secretInput.clear();
    form.detectedMetadata.reset();
    form.connectionMode = ConnectionMode::manual;
    form.browserAuthOpened = false;
    follow(before, form);
    // Set after the mode reaction so the sign-out's own sentence is what the form shows.
    form.setTestMessage(kSignedOutMessage);
}

} // namespace tallyvane
