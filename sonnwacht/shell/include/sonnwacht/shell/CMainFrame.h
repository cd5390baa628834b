#pragma once
// The main window: menu, toolbar and status bar around the view. Every command of the menu
// exists from the start; those whose work is not in this program yet stay disabled.

#include <QMainWindow>

#include <map>
#include <memory>
#include <string>
#include <vector>

class CProjectCommands;
class CSonnwachtView;
class QAction;
class QLabel;
class QMenu;

class CMainFrame : public QMainWindow {
public:
    static constexpr const char* IdleText = "Bereit";

    // Registers the frame as the application's MainFrame and makes the view.
    CMainFrame();
    ~CMainFrame() override;

    CSonnwachtView* View() const { return m_view; }
    // "&Neu", "&Speichern", "Speichern &unter..." and "Einstellungen".
    CProjectCommands& ProjectCommands() const { return *m_projectCommands; }
    // The action of a command of the menu or toolbar; nullptr for an unknown id.
    QAction* Action(int commandId) const;
    // The entries of the recent-file list in the "&Datei" menu, newest first.
    const std::vector<QAction*>& RecentFileActions() const { return m_recentActions; }
    QMenu* Menu(const QString& title) const;

    // Applies the enabling rules to every command (after a job, project or display change).
    void UpdateCommandStates();
    // "<document title> - Sonnwacht".
    void UpdateTitle();
    // Rebuilds the recent-file entries from the settings.
    void RebuildRecentFiles();

protected:
    // CMainFrame::OnClose: ends a running job, asks for the normal cursor, closes the project.
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateMenus();
    void CreateToolBar();
    void CreateStatusBar();
    QAction* MakeAction(int commandId, const QString& text);
    void ConnectCommand(QAction* action, int commandId);

    CSonnwachtView* m_view;
    std::unique_ptr<CProjectCommands> m_projectCommands;
    std::map<int, QAction*> m_actions;
    std::vector<QAction*> m_recentActions;
    QMenu* m_fileMenu = nullptr;
    QAction* m_recentAnchor = nullptr;
    QLabel* m_idleText = nullptr;
};
