/*
 * Holds one window's view state as plain values. Each setter compares with the stored value and
 * emits its signal only on a real change. The delete target and its confirmation flag go through
 * one private setter and share one signal.
 */
#include "workspace/WindowState.h"

namespace tallyvane {

WindowState::WindowState(QObject *parent)
    : QObject(parent)
{
}

void WindowState::setSelection(const SidebarSelection &selection)
{
    if (m_selection == selection)
        return;
    m_selection = selection;
    emit selectionChanged();
}

void WindowState::requestDelete(const QUuid &id)
{
    setDeleteTarget(id, true);
}

void WindowState::setDeleteConfirmationShown(bool shown)
{
    setDeleteTarget(m_deleteTargetID, shown);
}

void WindowState::clearDeleteTarget()
{
    // Passing the current flag leaves an open dialog's state untouched while the id is forgotten.
    setDeleteTarget(std::nullopt, m_deleteConfirmationShown);
}

void WindowState::setDeleteTarget(std::optional<QUuid> id, bool shown)
{
    // Both fields are compared together, so changing either or both emits
    // deleteConfirmationChanged once.
    if (m_deleteTargetID == id && m_deleteConfirmationShown == shown)
        return;
    m_deleteTargetID = id;
    m_deleteConfirmationShown = shown;
    emit deleteConfirmationChanged();
}

void WindowState::setSampleClearConfirmationShown(bool shown)
{
    if (m_sampleClearConfirmationShown == shown)
        return;
    m_sampleClearConfirmationShown = shown;
    emit sampleClearConfirmationChanged();
}

void WindowState::setEditorState(const std::optional<EditorState> &state)
{
    if (m_editorState == state)
        return;
    m_editorState = state;
    emit editorStateChanged();
}

void WindowState::setOnboardingShown(bool shown)
{
    if (m_onboardingShown == shown)
        return;
    m_onboardingShown = shown;
    emit onboardingShownChanged();
}

} // namespace tallyvane
