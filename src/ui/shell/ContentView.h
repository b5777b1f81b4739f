#pragma once

#include "ui/shell/ConfirmationDialog.h"
#include "workspace/SidebarSelection.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QStackedWidget;

namespace tallyvane {

class AccountEditorDialog;
class EmptyStateCard;
class OverviewView;
class MainWindowController;
class SidebarView;
class UrlOpener;

// The main window's content: the sidebar beside the detail column. It renders what the window's controller holds,
// opens the confirmation dialogs, and hands every change back to the controller; it starts the controller when the
// window is first shown. Any change of the controller or the store schedules one coalesced update.
class ContentView : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMinimumWidth = 980;
    static constexpr int kMinimumHeight = 650;
    static constexpr int kSidebarMinimumWidth = 230;
    static constexpr int kSidebarIdealWidth = 270;
    static constexpr int kDetailPadding = 28;

    explicit ContentView(MainWindowController &controller, QWidget *parent = nullptr);
    ~ContentView() override;

    MainWindowController &controller() const { return m_controller; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void scheduleUpdate();
    void updateViews();
    void updateDetail();
    void syncDeleteDialog();
    void syncSampleClearDialog();
    // Opens the account editor the window state asks for; a request for another account replaces the open one.
    void syncEditor();
    // Opens the dialog when its flag is raised and closes it when the flag drops.
    void syncDialog(QPointer<ConfirmationDialog> &dialog, bool shown, const ConfirmationDialog::Texts &texts,
        const QString &name, std::function<void(bool)> onClosed);

    MainWindowController &m_controller;
    SidebarView *m_sidebar;
    QStackedWidget *m_detailStack;
    QWidget *m_cardPage;
    EmptyStateCard *m_detailCard;
    OverviewView *m_overview;
    // The overview or provider the dashboard last showed; another one shows it afresh.
    std::optional<SidebarSelection> m_dashboardSelection;

    bool m_updateScheduled = false;
    QPointer<ConfirmationDialog> m_deleteDialog;
    QPointer<ConfirmationDialog> m_sampleClearDialog;
    QPointer<AccountEditorDialog> m_editor;
    QString m_editorID;
    std::shared_ptr<UrlOpener> m_urlOpener;
};

} // namespace tallyvane
