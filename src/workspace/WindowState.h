#pragma once

#include "workspace/EditorState.h"
#include "workspace/SidebarSelection.h"

#include <QObject>
#include <QUuid>

#include <optional>

namespace tallyvane {

// What one main window shows and asks: the sidebar's selection, the account waiting for delete confirmation, the two
// confirmation flags, the requested editor and whether the onboarding wizard is up. Plain values with change signals;
// it never touches the store.
class WindowState : public QObject {
    Q_OBJECT

public:
    explicit WindowState(QObject *parent = nullptr);

    const SidebarSelection &selection() const { return m_selection; }
    void setSelection(const SidebarSelection &selection);

    std::optional<QUuid> deleteTargetID() const { return m_deleteTargetID; }
    bool isDeleteConfirmationShown() const { return m_deleteConfirmationShown; }
    // Remembers the account and raises the confirmation; nothing is deleted yet.
    void requestDelete(const QUuid &id);
    // The dialog lowers it when it closes; the remembered target stays.
    void setDeleteConfirmationShown(bool shown);
    // Forgets the target after its deletion, leaving the flag as it is.
    void clearDeleteTarget();

    bool isSampleClearConfirmationShown() const { return m_sampleClearConfirmationShown; }
    void setSampleClearConfirmationShown(bool shown);

    const std::optional<EditorState> &editorState() const { return m_editorState; }
    // Opens the editor (or replaces the open one when the id differs); nothing closes it but the editor itself.
    void setEditorState(const std::optional<EditorState> &state);

    bool isOnboardingShown() const { return m_onboardingShown; }
    void setOnboardingShown(bool shown);

signals:
    void selectionChanged();
    // deleteTargetID or isDeleteConfirmationShown changed.
    void deleteConfirmationChanged();
    void sampleClearConfirmationChanged();
    void editorStateChanged();
    void onboardingShownChanged();

private:
    void setDeleteTarget(std::optional<QUuid> id, bool shown);

    SidebarSelection m_selection;
    std::optional<QUuid> m_deleteTargetID;
    bool m_deleteConfirmationShown = false;
    bool m_sampleClearConfirmationShown = false;
    std::optional<EditorState> m_editorState;
    bool m_onboardingShown = false;
};

} // namespace tallyvane
