/*
 * Builds the main window's menus, toolbar and status bar from static tables and connects each
 * command to the app, the view or the project commands. MakeAction creates one QAction per command
 * id, keeps it in m_actions and attaches its prompt, shortcut, a RenewToday call and the command
 * handler. The toolbar and the view toggles fetch those actions by id and dereference them, so
 * CreateMenus must run first. Enabled and checked states come from the app's shared state through
 * CommandEnabling. They are recomputed each time a top-level popup opens and after the recent-file
 * list is rebuilt. The frame registers itself as the app's MainFrame and unregisters on
 * destruction.
 */
#include "sonnwacht/shell/CMainFrame.h"
#include "sonnwacht/shell/CMeterAdjustCommands.h"
#include "sonnwacht/shell/CProjectCommands.h"

#include "sonnwacht/shell/CSonnwachtApp.h"
#include "sonnwacht/shell/CSonnwachtDoc.h"
#include "sonnwacht/shell/CSonnwachtView.h"
#include "sonnwacht/shell/CommandEnabling.h"
#include "sonnwacht/shell/CommandIds.h"
#include "sonnwacht/shell/JobStatus.h"

#include "JobCodes.h"
#include "sonnwacht/shell/ProgramIcon.h"
#include "sonnwacht/shell/ToolBarIcons.h"

#include "Layoutor.h"

#include "platform/Settings.h"
#include "platform/Trace.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

using namespace cmd;

namespace {

// One row per menu entry, taken in table order, so rows with the same popup title fill the same
// menu.
struct MenuItem {
    const char* popup;
    const char* subPopup; // nullptr: directly in the popup
    int id;               // 0: separator; ID_FILE_MRU_FILE1: the recent-file list
    const char* text;
};

// Menu 128, in order. "\t" separates the accelerator text.
const MenuItem kMenu[] = {
    {"&Datei", nullptr, ID_FILE_NEW, "&Neu\tStrg+N"},
    {"&Datei", nullptr, ID_FILE_OPEN, "Ö&ffnen...\tStrg+O"},
    {"&Datei", nullptr, ID_FILE_CLOSEPROJECT, "Schließen"},
    {"&Datei", nullptr, ID_FILE_SAVE, "&Speichern\tStrg+S"},
    {"&Datei", nullptr, ID_FILE_SAVE_AS, "Speichern &unter..."},
    {"&Datei", nullptr, 0, nullptr},
    {"&Datei", nullptr, ID_FILE_PRINT, "&Drucken...\tStrg+P"},
    {"&Datei", nullptr, ID_FILE_PAGEPREVIEW, "Seitenansicht"},
    {"&Datei", nullptr, ID_FILE_PRINT_SETUP, "Dru&ckeinrichtung..."},
    {"&Datei", nullptr, 0, nullptr},
    {"&Datei", nullptr, ID_FILE_MRU_FILE1, "Letzte Datei"},
    {"&Datei", nullptr, 0, nullptr},
    {"&Datei", nullptr, ID_APP_EXIT, "&Beenden"},
    {"&Ansicht", nullptr, ID_VIEW_TOOLBAR, "&Symbolleiste"},
    {"&Ansicht", nullptr, ID_VIEW_STATUS_BAR, "Status&leiste"},
    {"&Ansicht", nullptr, ID_VIEW_USERINTERFACE, "User Interface"},
    {"Update", nullptr, ID_UPDATE_DAILYFILES, "Tagesfiles"},
    {"Update", nullptr, ID_UPDATE_DAILYYIELD, "Aktueller Tagesertrag"},
    {"Sonnlog", nullptr, ID_LOGGER_STARTPAGE, "Startseite"},
    {"Extras", nullptr, ID_EXTRAS_RECALC_YIELDFILES, "Ertrag-Dateien neu berechnen"},
    {"Extras", "Stromzähleranpassung", ID_EXTRAS_METERADJUST_INSERT, "einfügen"},
    {"Extras", "Stromzähleranpassung", ID_EXTRAS_METERADJUST_REMOVE, "entfernen"},
    {"Extras", nullptr, ID_EXTRAS_SETTINGS, "Einstellungen"},
    {"&Hilfe", nullptr, ID_HELP_DOCUMENTATION, "Dokumentation"},
    {"&Hilfe", nullptr, ID_HELP_OVERVIEW, "Programmübersicht"},
    {"&Hilfe", nullptr, ID_APP_ABOUT, "&Info über Sonnwacht..."},
};

// Keys in Qt's portable notation, parsed with QKeySequence.
struct Accelerator {
    int id;
    const char* keys;
};
// Only these four commands get real shortcuts; for the others the menu text carries no key.
const Accelerator kAccelerators[] = {
    {ID_FILE_NEW, "Ctrl+N"}, {ID_FILE_OPEN, "Ctrl+O"}, {ID_FILE_SAVE, "Ctrl+S"}, {ID_FILE_PRINT, "Ctrl+P"},
};

// The status-bar prompts of the framework's standard commands: prompt, then the tool tip.
struct Prompt {
    int id;
    const char* text;
};
// The three editing prompts serve the toolbar-only actions made from kEditCommands.
const Prompt kPrompts[] = {
    {ID_FILE_NEW, "Erstellt ein neues Dokument.\nNeu"},
    {ID_FILE_OPEN, "Öffnet ein vorhandenes Dokument.\nÖffnen"},
    {ID_FILE_SAVE, "Speichert das aktive Dokument.\nSpeichern"},
    {ID_FILE_SAVE_AS, "Speichert das aktive Dokument unter einem neuen Namen.\nSpeichern unter"},
    {ID_FILE_PRINT, "Druckt das aktive Dokument.\nDrucken"},
    {ID_FILE_PRINT_SETUP, "Ändert die Drucker- und Druckoptionen.\nDruckeinrichtung"},
    {ID_APP_EXIT, "Beendet die Anwendung.\nBeenden"},
    {ID_VIEW_TOOLBAR, "Blendet die Symbolleiste ein oder aus.\nSymbolleiste ein/aus"},
    {ID_VIEW_STATUS_BAR, "Blendet die Statusleiste ein oder aus.\nStatusleiste ein/aus"},
    {ID_APP_ABOUT, "Zeigt Programminformationen und Versionsnummer an.\nInfo"},
    {ID_EDIT_CUT, "Schneidet die Markierung aus und kopiert sie in die Zwischenablage.\nAusschneiden"},
    {ID_EDIT_COPY, "Kopiert die Markierung in die Zwischenablage.\nKopieren"},
    {ID_EDIT_PASTE, "Fügt den Inhalt der Zwischenablage ein.\nEinfügen"},
};

// Toolbar 128; 0 is a separator.
const int kToolBar[] = {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, 0, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE,
                        0, ID_FILE_PRINT, ID_APP_ABOUT};

// The editing commands only appear on the toolbar.
const std::pair<int, const char*> kEditCommands[] = {
    {ID_EDIT_CUT, "Ausschneiden"}, {ID_EDIT_COPY, "Kopieren"}, {ID_EDIT_PASTE, "Einfügen"}};

// Converts UTF-8 literals such as "Öffnen" without Latin-1 loss.
QString fromUtf8(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

// The call order matters: RebuildRecentFiles needs m_fileMenu from CreateMenus, and
// UpdateCommandStates runs last so every action exists.
CMainFrame::CMainFrame() : m_view(nullptr), m_projectCommands(std::make_unique<CProjectCommands>())
{
    if (CSonnwachtApp* app = CSonnwachtApp::instance())
        app->MainFrame = this;
    setObjectName("MainFrame");
    setWindowIcon(ProgramIcon::icon());
    m_view = new CSonnwachtView(this);
    setCentralWidget(m_view);
    CreateMenus();
    CreateToolBar();
    CreateStatusBar();
    RebuildRecentFiles();
    UpdateTitle();
    UpdateCommandStates();
}

CMainFrame::~CMainFrame()
{
    // The pointer is cleared only when it still names this frame, so a frame registered later
    // stays registered.
    if (CSonnwachtApp* app = CSonnwachtApp::instance(); app && app->MainFrame == this)
        app->MainFrame = nullptr;
}

QAction* CMainFrame::Action(int commandId) const
{
    const auto it = m_actions.find(commandId);
    // Returns nullptr for an id that never went through MakeAction.
    return it == m_actions.end() ? nullptr : it->second;
}

// The title must match exactly, including any "&", for example "&Datei".
QMenu* CMainFrame::Menu(const QString& title) const
{
    for (QAction* action : menuBar()->actions()) {
        if (action->menu() && action->text() == title)
            return action->menu();
    }
    return nullptr;
}

QAction* CMainFrame::MakeAction(int commandId, const QString& text)
{
    auto* action = new QAction(text, this);
    action->setData(commandId);
    for (const Prompt& prompt : kPrompts) {
        if (prompt.id == commandId) {
            // "Öffnet ein vorhandenes Dokument.\nÖffnen" gives the status tip "Öffnet ein
            // vorhandenes Dokument." and the tool tip "Öffnen"; without a newline, value(1) yields
            // an empty tool tip.
            const QStringList parts = fromUtf8(prompt.text).split('\n');
            action->setStatusTip(parts.value(0));
            action->setToolTip(parts.value(1));
        }
    }
    for (const Accelerator& accelerator : kAccelerators) {
        if (accelerator.id == commandId)
            action->setShortcut(QKeySequence(QString::fromLatin1(accelerator.keys)));
    }
    // A second call with the same id replaces the map entry, so Action and UpdateCommandStates see
    // only the newest action.
    m_actions[commandId] = action;
    // Connected first, so it runs before the command: the program may have run past midnight.
    connect(action, &QAction::triggered, this, [] { CSonnwachtApp::RenewToday(); });
    ConnectCommand(action, commandId);
    return action;
}

// Ids without a case here, such as cut, paste and the two bar toggles, get only the RenewToday
// connection; the toggles are wired in CreateToolBar and CreateStatusBar.
void CMainFrame::ConnectCommand(QAction* action, int commandId)
{
    switch (commandId) {
    case ID_FILE_OPEN:
        connect(action, &QAction::triggered, this, [] {
            if (CSonnwachtApp* app = CSonnwachtApp::instance())
                app->OnFileOpen();
        });
        break;
    case ID_FILE_CLOSEPROJECT:
        connect(action, &QAction::triggered, this, [this] { m_view->OnFileCloseProject(); });
        break;
    case ID_FILE_NEW:
        connect(action, &QAction::triggered, this, [this] { m_projectCommands->OnFileNew(); });
        break;
    case ID_FILE_SAVE:
        connect(action, &QAction::triggered, this, [this] { m_projectCommands->OnFileSave(); });
        break;
    case ID_FILE_SAVE_AS:
        connect(action, &QAction::triggered, this, [this] { m_projectCommands->OnFileSaveAs(); });
        break;
    case ID_EXTRAS_SETTINGS:
        connect(action, &QAction::triggered, this, [this] { m_projectCommands->OnExtrasSettings(); });
        break;
    case ID_APP_EXIT:
        // close runs closeEvent, which notifies the app before the window goes.
        connect(action, &QAction::triggered, this, &QWidget::close);
        break;
    case ID_VIEW_USERINTERFACE:
        // Checkable, so UpdateCommandStates can show the checked state reported by
        // CommandEnabling.
        action->setCheckable(true);
        connect(action, &QAction::triggered, this, [this] { m_view->OnViewUserInterface(); });
        break;
    case ID_UPDATE_DAILYFILES:
        connect(action, &QAction::triggered, this, [] {
            if (CSonnwachtApp* app = CSonnwachtApp::instance())
                app->StartJob(JOB_FETCH_DAILYFILES);
        });
        break;
    case ID_EXTRAS_RECALC_YIELDFILES:
        connect(action, &QAction::triggered, this, [] {
            if (CSonnwachtApp* app = CSonnwachtApp::instance())
                app->StartJob(JOB_RECALC_YIELDFILES);
        });
        break;
    case ID_EXTRAS_METERADJUST_INSERT:
        connect(action, &QAction::triggered, this, [this] {
            // MeterAdjust may be null and is checked before it is used; the frame is passed to the
            // handler.
            if (CSonnwachtApp* app = CSonnwachtApp::instance(); app && app->MeterAdjust())
                app->MeterAdjust()->OnExtrasMeterAdjustInsert(this);
        });
        break;
    case ID_EXTRAS_METERADJUST_REMOVE:
        connect(action, &QAction::triggered, this, [this] {
            if (CSonnwachtApp* app = CSonnwachtApp::instance(); app && app->MeterAdjust())
                app->MeterAdjust()->OnExtrasMeterAdjustRemove(this);
        });
        break;
    case ID_UPDATE_DAILYYIELD:
        connect(action, &QAction::triggered, this, [this] { m_view->OnUpdateDailyYield(); });
        break;
    case ID_APP_ABOUT:
        connect(action, &QAction::triggered, this, [] {
            if (CSonnwachtApp* app = CSonnwachtApp::instance())
                app->OnAppAbout();
        });
        break;
    case ID_EDIT_COPY:
        connect(action, &QAction::triggered, this, [this] { m_view->copy(); });
        break;
    case ID_FILE_PRINT:
        connect(action, &QAction::triggered, this, [this] { m_view->OnFilePrint(); });
        break;
    case ID_FILE_PAGEPREVIEW:
        connect(action, &QAction::triggered, this, [this] { m_view->OnFilePagePreview(); });
        break;
    case ID_FILE_PRINT_SETUP:
        connect(action, &QAction::triggered, this, [this] { m_view->OnFilePrintSetup(); });
        break;
    case ID_LOGGER_STARTPAGE:
        connect(action, &QAction::triggered, this, [this] { m_view->OnLoggerStartPage(); });
        break;
    case ID_HELP_DOCUMENTATION:
        connect(action, &QAction::triggered, this, [this] { m_view->OnHelpDocumentation(); });
        break;
    case ID_HELP_OVERVIEW:
        connect(action, &QAction::triggered, this, [this] { m_view->OnHelpOverview(); });
        break;
    default:
        break;
    }
}

void CMainFrame::CreateMenus()
{
    // Keyed by title, so the first row with a new title creates the menu and later rows reuse it.
    // Sub-popups are keyed by their own title alone.
    std::map<QString, QMenu*> popups;
    std::map<QString, QMenu*> subPopups;
    for (const MenuItem& item : kMenu) {
        const QString popupTitle = fromUtf8(item.popup);
        QMenu*& popup = popups[popupTitle];
        if (!popup) {
            popup = menuBar()->addMenu(popupTitle);
            // Refreshing on aboutToShow keeps the enabled states current without polling.
            connect(popup, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandStates);
        }
        QMenu* target = popup;
        if (item.subPopup) {
            const QString subTitle = fromUtf8(item.subPopup);
            QMenu*& sub = subPopups[subTitle];
            if (!sub)
                sub = popup->addMenu(subTitle);
            target = sub;
        }
        if (item.id == 0) {
            target->addSeparator();
        } else if (item.id == ID_FILE_MRU_FILE1) {
            m_fileMenu = target;
            m_recentAnchor = target->addSeparator();
            m_recentAnchor->setVisible(false);
        } else {
            target->addAction(MakeAction(item.id, fromUtf8(item.text)));
        }
    }
    // These actions exist for the toolbar and the prompts but are added to no menu.
    for (const auto& [id, text] : kEditCommands)
        MakeAction(id, fromUtf8(text));
}

void CMainFrame::CreateToolBar()
{
    QToolBar* bar = addToolBar(fromUtf8("Symbolleiste"));
    bar->setObjectName("ToolBar");
    bar->setIconSize(QSize(16, 15));
    bar->setAllowedAreas(Qt::AllToolBarAreas);
    for (int id : kToolBar) {
        if (id == 0) {
            bar->addSeparator();
            continue;
        }
        // Each non-zero id here also appears in kMenu or kEditCommands, so Action finds it.
        QAction* action = Action(id);
        action->setIcon(ToolBarIcons::forCommand(id, style()));
        bar->addAction(action);
    }
    QAction* toggle = Action(ID_VIEW_TOOLBAR);
    toggle->setCheckable(true);
    // triggered passes the new checked state straight to setVisible, and visibilityChanged keeps
    // the check mark right when the bar is hidden some other way.
    connect(toggle, &QAction::triggered, bar, &QWidget::setVisible);
    connect(bar, &QToolBar::visibilityChanged, toggle, &QAction::setChecked);
}

void CMainFrame::CreateStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName("StatusBar");
    m_idleText = new QLabel(fromUtf8(IdleText), bar);
    m_idleText->setObjectName("IdleText");
    bar->addWidget(m_idleText, 1);
    // A fly-by prompt hides the idle text while it is shown.
    connect(bar, &QStatusBar::messageChanged, m_idleText,
            [this](const QString& message) { m_idleText->setVisible(message.isEmpty()); });
    // The three indicator panes start disabled, and nothing in this file enables them.
    for (const char* indicator : {"UF", "NUM", "RF"}) {
        auto* pane = new QLabel(QString::fromLatin1(indicator), bar);
        pane->setObjectName(QString::fromLatin1("Indicator") + indicator);
        pane->setEnabled(false);
        pane->setFrameShape(QFrame::Panel);
        pane->setFrameShadow(QFrame::Sunken);
        pane->setMinimumWidth(32);
        pane->setAlignment(Qt::AlignCenter);
        bar->addPermanentWidget(pane);
    }
    QAction* toggle = Action(ID_VIEW_STATUS_BAR);
    toggle->setCheckable(true);
    // The bar starts visible, so the toggle starts checked; unlike the toolbar, no signal syncs it
    // back.
    toggle->setChecked(true);
    connect(toggle, &QAction::triggered, bar, &QWidget::setVisible);
}

void CMainFrame::RebuildRecentFiles()
{
    // Before CreateMenus there is no file menu to fill.
    if (!m_fileMenu)
        return;
    for (QAction* action : m_recentActions) {
        m_fileMenu->removeAction(action);
        // deleteLater waits for the event loop, so an action can be removed from within its own
        // triggered handler.
        action->deleteLater();
    }
    m_recentActions.clear();
    std::vector<std::string> files = platform::Settings().recentFiles();
    // At most RecentFileCount entries are kept.
    if (files.size() > static_cast<std::size_t>(RecentFileCount))
        files.resize(RecentFileCount);
    // An empty list shows one disabled placeholder, which UpdateCommandStates skips through its
    // property.
    if (files.empty()) {
        auto* placeholder = new QAction(fromUtf8("Letzte Datei"), this);
        placeholder->setEnabled(false);
        placeholder->setData(ID_FILE_MRU_FILE1);
        placeholder->setProperty("placeholder", true);
        m_fileMenu->insertAction(m_recentAnchor, placeholder);
        m_recentActions.push_back(placeholder);
        return;
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string path = files[i];
        // Entries read "&1 path", "&2 path" and so on, so the digit is the mnemonic; ids run from
        // ID_FILE_MRU_FILE1 upward.
        auto* action = new QAction(QString("&%1 %2").arg(i + 1).arg(QString::fromStdString(path)), this);
        action->setData(static_cast<int>(ID_FILE_MRU_FILE1 + i));
        action->setStatusTip(fromUtf8("Öffnet dieses Dokument"));
        // The path is captured by value, so the entry opens its own file even after the list is
        // rebuilt.
        connect(action, &QAction::triggered, this, [path] {
            if (CSonnwachtApp* app = CSonnwachtApp::instance()) {
                app->CreateUserInterfaceOnOpen = true;
                app->OpenDocumentFile(path);
            }
        });
        m_fileMenu->insertAction(m_recentAnchor, action);
        m_recentActions.push_back(action);
    }
    // New entries get their enabled state at once; the placeholder path returns earlier because it
    // stays disabled.
    UpdateCommandStates();
}

void CMainFrame::UpdateCommandStates()
{
    const CSonnwachtApp* app = CSonnwachtApp::instance();
    ShellState state;
    state.projectOpen = app && app->ProjectOpen;
    state.jobBusy = JobStatus::isBusy();
    // -1 stands for no state when the layoutor is not ready, and the layoutor is then not queried.
    state.userInterfaceState = app && app->LayoutorReady ? Layoutor_GetUserInterfaceState() : -1;
    for (const auto& [id, action] : m_actions) {
        // The two bar toggles are skipped because their check marks follow bar visibility, not
        // statusOf.
        if (id == ID_VIEW_TOOLBAR || id == ID_VIEW_STATUS_BAR)
            continue;
        const CommandStatus status = CommandEnabling::statusOf(id, state);
        bool enabled = status.enabled;
        // The view shows pages only: nothing to cut or paste.
        if (id == ID_EDIT_CUT || id == ID_EDIT_PASTE)
            enabled = false;
        action->setEnabled(enabled);
        // Only checkable actions take the checked state; the bar toggles never reach this line.
        if (action->isCheckable())
            action->setChecked(status.checked);
    }
    const bool recentEnabled = CommandEnabling::recentFilesEnabled(state);
    for (QAction* action : m_recentActions) {
        if (!action->property("placeholder").toBool())
            action->setEnabled(recentEnabled);
    }
}

void CMainFrame::UpdateTitle()
{
    const CSonnwachtApp* app = CSonnwachtApp::instance();
    // With no document the title is the untitled name, giving "<title> - <app name>".
    const std::string title = app && app->Document ? app->Document->Title() : CSonnwachtDoc::UntitledName;
    setWindowTitle(QString::fromStdString(title) + " - " + fromUtf8(CSonnwachtApp::AppName));
    PLATFORM_TRACE("Titel: %s\n", windowTitle().toUtf8().constData());
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // The app is told before the event is accepted, so this close is never vetoed here.
    if (CSonnwachtApp* app = CSonnwachtApp::instance())
        app->OnMainFrameClose();
    event->accept();
}
