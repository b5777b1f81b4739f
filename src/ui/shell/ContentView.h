#pragma once

#include "domain/Clock.h"
#include "ui/shell/ConfirmationDialog.h"
#include "ui/shell/EditorState.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QMessageBox;

namespace tallyvane {

class AccountStore;
class EmptyStateCard;
class Notifier;
class SidebarView;
class UserSettings;
class Workspace;

// The main window's content: the sidebar beside the detail column. It owns the window's state (the workspace, the
// open editor, the onboarding flag), runs the start-up steps when first shown, answers the menu commands, and asks
// before anything is deleted. Views get plain inputs from here and hand every change back here.
class ContentView : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMinimumWidth = 980;
    static constexpr int kMinimumHeight = 650;
    static constexpr int kSidebarMinimumWidth = 230;
    static constexpr int kSidebarIdealWidth = 270;
    static constexpr int kDetailPadding = 28;

    // `notifier` may be null: no permission is then asked and nothing is announced.
    ContentView(AccountStore &store, UserSettings &settings, std::shared_ptr<const Clock> clock,
        std::shared_ptr<Notifier> notifier, QWidget *parent = nullptr);
    ~ContentView() override;

    Workspace &workspace() const { return *m_workspace; }

    const std::optional<EditorState> &editorState() const { return m_editorState; }
    // Opens the editor (or replaces the open one when the id differs); nothing closes it but the editor itself.
    void setEditorState(const std::optional<EditorState> &state);

    bool showOnboarding() const { return m_showOnboarding; }
    // The wizard's finish: onboarding counts as done and the wizard closes.
    void finishOnboarding();
    // The wizard closed itself without finishing.
    void dismissOnboarding();

    bool hasStarted() const { return m_started; }

signals:
    void editorStateChanged();
    // The first-run wizard should open now: emitted once, on the event-loop turn after the window first showed.
    void onboardingRequested();
    void onboardingDismissed();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void startUp();
    void scheduleUpdate();
    void updateViews();
    void updateDetail();
    void showDeleteConfirmation();
    void showSampleClearConfirmation();
    // Opens the dialog when its flag is raised and closes it when the flag drops.
    void syncDialog(QPointer<QMessageBox> &dialog, bool shown, const ConfirmationDialog::Texts &texts,
        const QString &name, std::function<void(bool)> onClosed);

    UserSettings &m_settings;
    std::shared_ptr<const Clock> m_clock;
    Workspace *m_workspace;
    SidebarView *m_sidebar;
    EmptyStateCard *m_detailCard;

    std::optional<EditorState> m_editorState;
    bool m_showOnboarding = false;
    bool m_started = false;
    bool m_updateScheduled = false;
    QPointer<QMessageBox> m_deleteDialog;
    QPointer<QMessageBox> m_sampleClearDialog;
};

} // namespace tallyvane
