#pragma once

#include "ui/components/ConfirmationDialog.h"
#include "ui/shell/DetailRoute.h"
#include "ui/shell/SheetFactories.h"
#include "workspace/SidebarSelection.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class QAction;
class QStackedWidget;
class QToolBar;

namespace tallyvane {

class AccountDetailView;
class MainWindowController;
class OverviewView;
class SidebarView;

// The main window's content: the sidebar beside the detail column. It renders what the window's controller holds,
// opens the confirmation dialogs and the sheets, and hands every change back to the controller; it starts the
// controller when the window is first shown. Any change of the controller or the store schedules one coalesced
// update.
//
// The detail column keeps one long-lived page per kind of route in a stack and feeds the shown one, so a page is
// never rebuilt (nor deleted) by an update, and a button's callback always returns into a living widget.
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

    // The makers of the two sheets; by default the app's editor and wizard.
    void setEditorSheetFactory(EditorSheetFactory factory) { m_editorFactory = std::move(factory); }
    void setOnboardingSheetFactory(OnboardingSheetFactory factory) { m_onboardingFactory = std::move(factory); }
    // The window's commands whose shortcuts work inside its sheets too (a sheet would otherwise block them).
    void setSheetCommands(QList<QAction *> commands) { m_sheetCommands = std::move(commands); }

    // What the detail column shows since the last update.
    DetailRoute::Kind shownRoute() const { return m_shownRoute; }
    QStackedWidget *detailStack() const { return m_stack; }
    OverviewView *overview() const { return m_overview; }
    // Made when first asked for: a window that never opens an account does not build its page.
    AccountDetailView *accountPage();
    QToolBar *toolbar() const { return m_toolbar; }
    // The toolbar item of the shown route ("Add Account", "Delete Account"); hidden when it has none.
    QAction *routeAction() const { return m_routeAction; }

    QDialog *editorSheet() const { return m_editorSheet; }
    QDialog *onboardingSheet() const { return m_onboardingSheet; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *makeUnavailablePage();
    void makeToolbar();
    void makeToolButtonsFocusable();
    void scheduleUpdate();
    void updateViews();
    void updateDetail();
    void updateToolbar(const DetailRoute &route);
    void triggerRouteAction();
    void syncDeleteDialog();
    void syncSampleClearDialog();
    // Opens the dialog when its flag is raised and closes it when the flag drops.
    void syncDialog(QPointer<ConfirmationDialog> &dialog, bool shown, const ConfirmationDialog::Texts &texts,
        const QString &name, std::function<void(bool)> onClosed);
    void syncEditorSheet();
    void syncOnboardingSheet();
    // Shows a sheet made for this window: modal to the window only, gone once closed.
    void presentSheet(QDialog *sheet, const QString &name);
    void editorSaved(const EditorState &state, const QUuid &savedID);

    MainWindowController &m_controller;
    EditorSheetFactory m_editorFactory;
    OnboardingSheetFactory m_onboardingFactory;
    QList<QAction *> m_sheetCommands;

    SidebarView *m_sidebar;
    QToolBar *m_toolbar = nullptr;
    QAction *m_routeAction = nullptr;
    QStackedWidget *m_stack;
    OverviewView *m_overview;
    AccountDetailView *m_accountPage = nullptr;
    QWidget *m_unavailablePage;
    // The overview or provider the dashboard last showed; another one shows it afresh.
    std::optional<SidebarSelection> m_dashboardSelection;

    DetailRoute::Kind m_shownRoute = DetailRoute::Kind::overview;
    DetailRoute::ToolbarAction m_toolbarAction = DetailRoute::ToolbarAction::addAccount;
    QUuid m_shownAccountID;
    bool m_updateScheduled = false;
    QPointer<ConfirmationDialog> m_deleteDialog;
    QPointer<ConfirmationDialog> m_sampleClearDialog;
    QPointer<QDialog> m_editorSheet;
    QString m_editorSheetIdentity;
    QPointer<QDialog> m_onboardingSheet;
};

} // namespace tallyvane
