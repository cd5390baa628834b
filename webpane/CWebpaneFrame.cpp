/*
 * Builds a browser main window around a CWebpaneView and its CWebpaneCommandQueue. The constructor
 * creates QActions keyed by command id in m_actions. The menus and tool bars then fetch them
 * through action(), and every action triggers onCommand. The queue calls carryOut to run a command
 * it has taken. The navigation commands reset the view's bPageReady, and the view's
 * onQueueStateChanged callback then wakes the queue. WM_TIMER for timer 99 and WM_CLOSE arrive
 * through a message map. Closing stops the queue, unregisters the frame and stops loading.
 */
#include "CWebpaneFrame.h"

#include "CWebpaneApp.h"
#include "CWebpaneDlg1.h"
#include "CWebpaneView.h"
#include "DownloadAnimation.h"
#include "FavoritesMenu.h"
#include "UrlShortcut.h"
#include "Webpane.h"
#include "WebpaneCommands.h"
#include "WebpaneFindDialog.h"
#include "WebpaneOptionsDialog.h"

#include "platform/MessageMap.h"
#include "platform/MessageService.h"
#include "platform/Settings.h"
#include "platform/WindowMessage.h"
#include "platform/WindowTimers.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace {

// Filter string for the open dialog: one entry per file type, separated by ";;", ending with a
// catch-all.
const char* const kOpenFilter =
    "HTML-Dateien (*.htm *.html);;Text-Dateien (*.txt);;GIF-Dateien (*.gif);;JPEG-Dateien (*.jpg *.jpeg);;"
    "AU-Dateien (*.au);;AIFF-Dateien (*.aif *.aiff);;XBM-Dateien (*.xbm);;Alle Dateien (*)";

} // namespace

// The queue is built with this frame. It later reaches the view through view() and arms its delay
// timer on this frame's handle.
CWebpaneFrame::CWebpaneFrame()
    : m_view(new CWebpaneView(this)), m_queue(new CWebpaneCommandQueue(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    // A browser frame never keeps the host program running, nor ends it when it closes.
    setAttribute(Qt::WA_QuitOnClose, false);
    // Unseen until Webpane_InitFrameWnd places it.
    setGeometry(0, 0, 1, 1);
    setCentralWidget(m_view);
    m_view->setFrameShape(QFrame::StyledPanel);

    // The order matters. buildMenus fetches the actions, buildToolBar attaches m_favoritesMenu and
    // m_fontMenu as drop-downs, and buildFavorites fills the menu created by buildMenus.
    buildActions();
    buildMenus();
    buildToolBar();
    buildAddressBar();
    buildStatusBar();
    buildFavorites();

    // Any change of the view's navigation flags gives the queue a chance to continue.
    m_view->onQueueStateChanged = [this] { m_queue->onViewStateChanged(); };
    connect(m_view, &PageEngine::pageTitleChanged, this, [this] { updateCaption(); });

    auto* messages = new platform::MessageMap(this);
    // Only timer 99, the queue's delay timer, is passed on. Other timer ids are ignored.
    messages->on(platform::WM_TIMER, [this](platform::WParam id, platform::LParam) {
        if (id == CWebpaneCommandQueue::kDelayTimerId)
            m_queue->onDelayTimer();
    });
    messages->on(platform::WM_CLOSE, [this](platform::WParam, platform::LParam) { close(); });
    // The frame is only remembered here. Registration through BrowserIndex happens elsewhere.
    theWebpaneApp().setLastCreatedFrame(platform::WindowHandle::of(this));
}

CWebpaneFrame::~CWebpaneFrame()
{
    // If closeEvent already unregistered the frame, this finds nothing and returns 0.
    theWebpaneApp().BrowserIndex(platform::WindowHandle::of(this), CWebpaneApp::kUnregister);
}

void CWebpaneFrame::closeEvent(QCloseEvent* event)
{
    // The queue is closed first, so no queued command runs during teardown. Unregistering next
    // makes kCheck report 0 for this frame.
    m_queue->close();
    theWebpaneApp().BrowserIndex(platform::WindowHandle::of(this), CWebpaneApp::kUnregister);
    m_view->stop();
    event->accept();
}

void CWebpaneFrame::dragEnterEvent(QDragEnterEvent* event)
{
    // Only drags carrying URLs are accepted, so other drops are refused.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CWebpaneFrame::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    // Only the first URL is used, and only if it is a local file. Other drops are left unaccepted.
    if (!urls.isEmpty() && urls.first().isLocalFile()) {
        m_view->navigate(urls.first().toString());
        event->acceptProposedAction();
    }
}

void CWebpaneFrame::setFrameTitle(const QString& title)
{
    m_frameTitle = title;
    updateCaption();
}

void CWebpaneFrame::updateCaption()
{
    const QString page = m_view->pageTitle();
    // Example: page title "Status" and frame title "Anlage" give "Status - Anlage". With no page
    // title, only "Anlage" is shown.
    setWindowTitle(page.isEmpty() ? m_frameTitle : page + QStringLiteral(" - ") + m_frameTitle);
}

void CWebpaneFrame::startAnimation()
{
    m_animation->play();
    action(WebpaneCommand::Stop)->setEnabled(true);
    m_status->setText(QStringLiteral("Seite wird geladen..."));
}

// Called when a page has loaded. It shows the loaded address, stops the busy signs, and updates
// Back and Forward from the view's history.
void CWebpaneFrame::onDocumentComplete(const QUrl& url)
{
    const QString shown = PageEngine::displayAddress(url);
    m_address->setEditText(shown);
    m_animation->stop();
    action(WebpaneCommand::Stop)->setEnabled(false);
    // Storing the shown address means Return on the unchanged text does not load the page again.
    strEditStartAddress = m_address->currentText();
    m_status->setText(QStringLiteral("Fertig"));
    action(WebpaneCommand::Back)->setEnabled(m_view->canGoBack());
    action(WebpaneCommand::Forward)->setEnabled(m_view->canGoForward());
}

void CWebpaneFrame::navigateFromAddressBox(bool remember)
{
    const QString text = m_address->currentText();
    // The text is compared with the last address navigated to or loaded. Equal text does nothing.
    if (text == strEditStartAddress)
        return;
    strEditStartAddress = text;
    // The text joins the drop-down list only when remember is true, the navigation started, and
    // the list does not already hold that exact text.
    if (m_view->navigate(text) && remember && m_address->findText(text, Qt::MatchExactly) < 0)
        m_address->addItem(text);
}

void CWebpaneFrame::carryOut(const QueuedCommand& command)
{
    // Runs one command the queue has taken. The queue then waits for bPageReady before the next
    // one, so each navigation command first resets it.
    const CWebpane_PARAMETERS& rec = command.record();
    const std::string& word = command.command();
    // Copies the caller's error code and parent window from the record into the view.
    auto takeCaller = [&] {
        m_view->nErrorCode = rec.nErrorCode;
        m_view->pParentWnd = rec.pParentWnd;
    };
    // A navigation that cannot start (no address, no history) completes at once, so the queue
    // does not wait for it.
    auto startedOrReady = [&](bool started) {
        if (!started) {
            m_view->bPageReady = 1;
            m_view->bRefreshPending = false;
        }
    };
    // GoHome loads the "Start Page" setting, or about:blank when it is unset.
    if (word == "GoHome") {
        m_view->bPageReady = 0;
        takeCaller();
        startedOrReady(m_view->navigate(QString::fromStdString(
            platform::Settings(CWebpaneApp::kSettingsKey).getString("Webpane", "Start Page", "about:blank"))));
    } else if (word == "Refresh") {
        m_view->bPageReady = 0;
        takeCaller();
        // bRefreshPending marks the pending load as a reload. startedOrReady clears the mark again
        // if the reload does not start.
        m_view->bRefreshPending = true;
        startedOrReady(m_view->reloadPage());
    } else if (word == "GoBack") {
        m_view->bPageReady = 0;
        startedOrReady(m_view->goBack());
    } else if (word == "GoForward") {
        m_view->bPageReady = 0;
        startedOrReady(m_view->goForward());
    } else if (word == "GoTo") {
        m_view->bPageReady = 0;
        takeCaller();
        // Clearing the remembered address makes navigateFromAddressBox load the URL even when it
        // equals the current one.
        strEditStartAddress.clear();
        m_address->setEditText(QString::fromUtf8(rec.chURL));
        navigateFromAddressBox();
        // The page counts as ready at once only when no load is running after the navigation
        // attempt.
        startedOrReady(m_view->isLoading());
    } else if (word == "SaveEmptyDocument") {
        // This does not reset bPageReady, so the queue moves on after the delay without waiting
        // for a load.
        saveEmptyDocument(rec.chFileName);
    } else if (word == "SendMessageToParent") {
        // The message code from the record goes as the first parameter and this frame's handle as
        // the second. The queue then halts until Webpane_Continue.
        platform::postMessage(rec.pParentWnd, WM_WEBPANE_PAGE_READY, rec.nMessageCode,
                              platform::WindowHandle::of(this).toParam());
    }
    // "SaveCompleteDocument" writes nothing; "CloseBrowser" is handled by the queue.
}

void CWebpaneFrame::saveEmptyDocument(const std::string& path)
{
    const QFileInfo target(QString::fromStdString(path));
    const QDir folder = target.absoluteDir();
    // Only one missing folder level is created. For /a/b/c.htm with /a present, b is made. If /a
    // is missing too, nothing is saved.
    if (!folder.exists()) {
        QDir parent = folder;
        if (!parent.cdUp() || !parent.mkdir(folder.dirName()))
            return;
    }
    // Without a loaded page, nothing is written.
    if (m_view->hasPage())
        m_view->saveDocument(target.absoluteFilePath());
}

QAction* CWebpaneFrame::action(int id) const
{
    // Fixed commands come from m_actions first.
    auto it = m_actions.find(id);
    if (it != m_actions.end())
        return it->second;
    // Favourite ids are searched depth-first through the favourites menu and its submenus, using a
    // stack. An action matches by its data value. Anything not found gives nullptr.
    if (id >= WebpaneCommand::FirstFavorite && id <= WebpaneCommand::LastFavorite && m_favoritesMenu) {
        std::vector<QMenu*> menus{m_favoritesMenu};
        while (!menus.empty()) {
            QMenu* menu = menus.back();
            menus.pop_back();
            for (QAction* a : menu->actions()) {
                if (a->menu())
                    menus.push_back(a->menu());
                else if (a->data().toInt() == id)
                    return a;
            }
        }
    }
    return nullptr;
}

QString CWebpaneFrame::statusText() const
{
    return m_status->text();
}

QAction* CWebpaneFrame::addCommand(int id, const QString& text, const QString& prompt)
{
    auto* a = new QAction(text, this);
    // The prompt splits at the first newline: the part before it is the status tip, the part after
    // it the tool tip. "Druckt das aktive Dokument.\nDrucken" gives the tool tip "Drucken".
    // Without a newline, there is no tool tip.
    const qsizetype nl = prompt.indexOf(QLatin1Char('\n'));
    a->setStatusTip(nl < 0 ? prompt : prompt.left(nl));
    if (nl >= 0)
        a->setToolTip(prompt.mid(nl + 1));
    connect(a, &QAction::triggered, this, [this, id] { onCommand(id); });
    // A later action with the same id replaces the earlier one in the map.
    m_actions[id] = a;
    return a;
}

void CWebpaneFrame::buildActions()
{
    using namespace WebpaneCommand;
    addCommand(FileOpen, QStringLiteral("Ö&ffnen...\tStrg+O"), QStringLiteral("Öffnet ein Dokument im aktuellen Fenster."))
        ->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
    addCommand(Save, QStringLiteral("S&peichern\tStrg+S"), QStringLiteral("Speichert das aktive Dokument mit allen Elementen.\nSpeichern"))
        ->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    addCommand(SaveAs, QStringLiteral("Speichern &unter..."), QStringLiteral("Speichert das aktive Dokument unter neuem Namen.\nSpeichern unter"));
    addCommand(Print, QStringLiteral("&Drucken...\tStrg+P"), QStringLiteral("Druckt das aktive Dokument.\nDrucken"))
        ->setShortcut(QKeySequence(QStringLiteral("Ctrl+P")));
    addCommand(PrintPreview, QStringLiteral("Sei&tenansicht"), QStringLiteral("Zeigt ganze Seiten an.\nSeitenansicht"));
    addCommand(Properties, QStringLiteral("Eigenschaften"), QStringLiteral("Zeigt die Eigenschaften des aktuellen Dokumentes an."));
    QAction* offline = addCommand(Offline, QStringLiteral("Offlinebetrieb"),
                                  QStringLiteral("Ermöglicht die Ansicht von Webseiten, offline, ohne verbunden zu sein."));
    offline->setCheckable(true);
    // The checkbox starts out matching the engine's offline state, which the application object
    // switched off.
    offline->setChecked(PageEngine::isOffline());
    addCommand(Exit, QStringLiteral("&Beenden"), QStringLiteral("Verläßt die Anwendung.\nBeenden"));

    addCommand(Cut, QStringLiteral("&Ausschneiden\tStrg+X"), QStringLiteral("Entfernt die Markierung und überträgt sie in die Zwischenablage.\nAusschneiden"));
    addCommand(Copy, QStringLiteral("&Kopieren\tStrg+C"), QStringLiteral("Kopiert die Markierung und überträgt sie in die Zwischenablage.\nKopieren"));
    addCommand(Paste, QStringLiteral("E&infügen\tStrg+V"), QStringLiteral("Fügt den Inhalt der Zwischenablage ein.\nEinfügen"));
    addCommand(SelectAll, QStringLiteral("Alles markieren\tStrg+A"), QStringLiteral("Selects all the text on this page."));
    addCommand(Find, QStringLiteral("Suchen (aktuelle Seite)...\tStrg+F"), QStringLiteral("Durchsucht das aktuelle Fenster nach Text."))
        ->setShortcut(QKeySequence(QStringLiteral("Ctrl+F")));

    QAction* toolBarToggle = addCommand(ToolBar, QStringLiteral("Symbolleiste"), QStringLiteral("Blendet die Symbolleiste ein oder aus."));
    toolBarToggle->setCheckable(true);
    toolBarToggle->setChecked(true);
    QAction* statusToggle = addCommand(StatusBar, QStringLiteral("Statusleiste"), QStringLiteral("Blendet die Statusleiste ein oder aus."));
    statusToggle->setCheckable(true);
    statusToggle->setChecked(true);
    addCommand(Back, QStringLiteral("Zurück\tAlt+Nach-links"), QStringLiteral("Wechselt zur vorherigen Seite.\nZurück"))
        ->setShortcut(QKeySequence(QStringLiteral("Alt+Left")));
    addCommand(Forward, QStringLiteral("Vorwärts\tAlt+Nach-rechts"), QStringLiteral("Wechselt zur nächsten Seite.\nVorwärts"))
        ->setShortcut(QKeySequence(QStringLiteral("Alt+Right")));
    addCommand(Home, QStringLiteral("Startseite"), QStringLiteral("Öffnet die Startseite.\nStartseite"));
    addCommand(Search, QStringLiteral("Suchen"), QStringLiteral("Öffnet die Suchseite.\nSuchen im Internet"));
    addCommand(Stop, QStringLiteral("Abbrechen\tEsc"), QStringLiteral("Bricht das Laden der aktuellen Seite ab.\nAbbrechen"))
        ->setShortcut(QKeySequence(Qt::Key_Escape));
    addCommand(Refresh, QStringLiteral("Aktualisieren\tF5"), QStringLiteral("Aktualisiert den Inhalt der aktuellen Seite."))
        ->setShortcut(QKeySequence(Qt::Key_F5));

    // The group makes the five font sizes exclusive, so checking one unchecks the others.
    auto* fontGroup = new QActionGroup(this);
    const struct { int id; const char* text; const char* prompt; } fonts[] = {
        {FontLargest, "Sehr groß", "Wählt den größtmöglichen Schriftgrad aus."},
        {FontLarger, "Größer", "Wählt einen großen Schriftgrad aus."},
        {FontMedium, "Mittel", "Wählt einen mittleren Schriftgrad aus."},
        {FontSmaller, "Kleiner", "Wählt einen kleinen Schriftgrad aus."},
        {FontSmallest, "Sehr klein", "Wählt den kleinstmöglichen Schriftgrad aus."},
    };
    for (const auto& f : fonts) {
        QAction* a = addCommand(f.id, QString::fromUtf8(f.text), QString::fromUtf8(f.prompt));
        a->setCheckable(true);
        a->setChecked(f.id == FontMedium);
        fontGroup->addAction(a);
    }
    addCommand(ViewSource, QStringLiteral("Quelltext"));
    addCommand(AddFavorite, QStringLiteral("Zu Favoriten hinzufügen..."));
    addCommand(OrganizeFavorites, QStringLiteral("Favoriten verwalten..."));
    addCommand(InternetOptions, QStringLiteral("Internetoptionen..."), QStringLiteral("Ermöglicht das Ändern von Einstellungen."));
    // Ids 11044 to 11053 have no named command. onCommand's default branch opens the "Link <id>"
    // setting for each.
    addCommand(11044, QStringLiteral("Web &Tutorial"), QStringLiteral("Öffnet die Web-Tutorial-Seite (im Internet)."));
    const struct { int id; const char* text; } links[] = {
        {11046, "&Free Stuff"}, {11047, "&Get Faster Internet Access"}, {11048, "Frequently Asked &Questions"},
        {11053, "&Internet Start Page"}, {11049, "Send Feedbac&k..."}, {11050, "&Best of the Web"},
        {11051, "Search the &Web"}, {11052, "Microsoft &Home Page"},
    };
    for (const auto& l : links)
        addCommand(l.id, QString::fromUtf8(l.text));
    addCommand(11045, QStringLiteral("Onlinesupport"), QStringLiteral("Öffnet die Microsoft Produktsupport-Seite."));
    addCommand(About, QStringLiteral("Info"), QStringLiteral("Zeigt Programminformationen an."));

    auto* favButton = addCommand(FavoritesButton, QStringLiteral("Favoriten"),
                                 QStringLiteral("Zeigt die Lieste der persönlichen Favoriten an.\nFavoriten"));
    favButton->setIcon(style()->standardIcon(QStyle::SP_DirLinkIcon));
    auto* fontButton = addCommand(FontButton, QStringLiteral("Schriftgrad"), QStringLiteral("Ändert den Schriftgrad.\nSchriftgrad"));
    fontButton->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    // Every shortcut works anywhere in this window, not only in the widget that has focus.
    for (auto& [id, a] : m_actions)
        a->setShortcutContext(Qt::WindowShortcut);
    // Adding these actions to the frame itself keeps their shortcuts alive when the tool bar or
    // the menu bar is hidden by showControls(0).
    for (QAction* a : std::initializer_list<QAction*>{action(Back), action(Forward), action(Stop), action(Refresh),
                                                       action(Home), action(Search), action(Print)})
        addAction(a);
}

void CWebpaneFrame::buildMenus()
{
    using namespace WebpaneCommand;
    QMenu* file = menuBar()->addMenu(QStringLiteral("&Datei"));
    file->addActions({action(FileOpen), action(Save), action(SaveAs)});
    file->addSeparator();
    file->addActions({action(Print), action(PrintPreview)});
    file->addSeparator();
    file->addActions({action(Properties), action(Offline)});
    file->addSeparator();
    file->addAction(action(Exit));

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Bearbeiten"));
    edit->addActions({action(Cut), action(Copy), action(Paste)});
    edit->addSeparator();
    edit->addAction(action(SelectAll));
    edit->addSeparator();
    edit->addAction(action(Find));

    QMenu* view = menuBar()->addMenu(QStringLiteral("&Ansicht"));
    view->addActions({action(ToolBar), action(StatusBar)});
    view->addSeparator();
    QMenu* go = view->addMenu(QStringLiteral("Wechseln zu"));
    go->addActions({action(Back), action(Forward)});
    go->addSeparator();
    go->addActions({action(Home), action(Search)});
    view->addActions({action(Stop), action(Refresh)});
    view->addSeparator();
    m_fontMenu = view->addMenu(QStringLiteral("Schriftgrad"));
    m_fontMenu->addActions({action(FontLargest), action(FontLarger), action(FontMedium), action(FontSmaller),
                            action(FontSmallest)});
    view->addSeparator();
    view->addAction(action(ViewSource));

    // Kept as a member. buildFavorites appends the saved links below the separator, and action()
    // searches this menu for favourite ids.
    m_favoritesMenu = menuBar()->addMenu(QStringLiteral("F&avoriten"));
    m_favoritesMenu->addActions({action(AddFavorite), action(OrganizeFavorites)});
    m_favoritesMenu->addSeparator();

    QMenu* tools = menuBar()->addMenu(QStringLiteral("E&xtras"));
    tools->addAction(action(InternetOptions));

    QMenu* help = menuBar()->addMenu(QStringLiteral("&?"));
    help->addAction(action(11044));
    QMenu* web = help->addMenu(QStringLiteral("Microsoft on the &Web"));
    for (int id : {11046, 11047, 11048, 11053, 11049, 11050, 11051, 11052})
        web->addAction(action(id));
    help->addAction(action(11045));
    help->addSeparator();
    help->addAction(action(About));
}

void CWebpaneFrame::buildToolBar()
{
    using namespace WebpaneCommand;
    m_toolBar = addToolBar(QStringLiteral("Symbolleiste"));
    m_toolBar->setObjectName(QStringLiteral("wndToolBar"));
    m_toolBar->setMovable(false);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolBar->setIconSize(QSize(30, 20));
    const struct { int id; QStyle::StandardPixmap icon; const char* text; } buttons[] = {
        {Back, QStyle::SP_ArrowBack, "Zurück"},         {Forward, QStyle::SP_ArrowForward, "Vorwärts"},
        {Stop, QStyle::SP_BrowserStop, "Abbrechen"},    {Refresh, QStyle::SP_BrowserReload, "Aktualisieren"},
        {Home, QStyle::SP_DirHomeIcon, "Startseite"},   {Search, QStyle::SP_FileDialogContentsView, "Suchen"},
    };
    for (const auto& b : buttons) {
        QAction* a = action(b.id);
        a->setIcon(style()->standardIcon(b.icon));
        a->setIconText(QString::fromUtf8(b.text));
        m_toolBar->addAction(a);
    }
    // With MenuButtonPopup, the button face triggers the command and the arrow opens the menu.
    // onCommand ignores FavoritesButton and FontButton, so only the arrow acts.
    auto addDropDown = [this](int id, QMenu* menu) {
        auto* button = new QToolButton(m_toolBar);
        button->setDefaultAction(action(id));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setMenu(menu);
        button->setPopupMode(QToolButton::MenuButtonPopup);
        m_toolBar->addWidget(button);
    };
    addDropDown(FavoritesButton, m_favoritesMenu);
    QAction* print = action(Print);
    print->setIcon(QIcon::fromTheme(QStringLiteral("document-print"), style()->standardIcon(QStyle::SP_FileIcon)));
    print->setIconText(QStringLiteral("Drucken"));
    m_toolBar->addAction(print);
    addDropDown(FontButton, m_fontMenu);
    // There is no history and no load at first. onDocumentComplete and startAnimation switch these
    // on later.
    action(Back)->setEnabled(false);
    action(Forward)->setEnabled(false);
    action(Stop)->setEnabled(false);
}

void CWebpaneFrame::buildAddressBar()
{
    // The break puts the address bar on its own row below the tool bar.
    addToolBarBreak();
    m_addressBar = addToolBar(QStringLiteral("Adresse"));
    m_addressBar->setObjectName(QStringLiteral("wndAddressBar"));
    m_addressBar->setMovable(false);
    m_addressBar->addWidget(new QLabel(QStringLiteral(" Adresse "), m_addressBar));
    m_address = new QComboBox(m_addressBar);
    m_address->setEditable(true);
    // Typed text is never added by the combo box itself. Only navigateFromAddressBox adds entries.
    m_address->setInsertPolicy(QComboBox::NoInsert);
    m_address->setMinimumWidth(200);
    m_address->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_addressBar->addWidget(m_address);
    m_animation = new DownloadAnimation(QSize(28, 24), m_addressBar);
    m_addressBar->addWidget(m_animation);
    connect(m_address->lineEdit(), &QLineEdit::returnPressed, this, [this] { navigateFromAddressBox(); });
    // Also emitted for Return on a text the list holds; the address rule makes that one navigation.
    connect(m_address, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        m_address->setEditText(m_address->itemText(index));
        navigateFromAddressBox(false);
    });
}

void CWebpaneFrame::buildStatusBar()
{
    m_status = new QLabel(QStringLiteral("Fertig"), this);
    statusBar()->addWidget(m_status, 1);
    // Three empty sunken panels sit on the right. The message label takes all the remaining width.
    for (int i = 0; i < 3; ++i) {
        auto* indicator = new QLabel(this);
        indicator->setMinimumWidth(30);
        indicator->setFrameShape(QFrame::Panel);
        indicator->setFrameShadow(QFrame::Sunken);
        statusBar()->addPermanentWidget(indicator);
    }
}

void CWebpaneFrame::buildFavorites()
{
    // m_favoriteUrls is filled in the same order as the favourite actions' ids.
    FavoritesMenu::build(m_favoritesMenu, QString::fromStdString(FavoritesMenu::folder()), m_favoriteUrls);
    connect(m_favoritesMenu, &QMenu::triggered, this, [this](QAction* a) {
        const int id = a->data().toInt();
        // The id is mapped to a list position. For example, FirstFavorite + 2 opens
        // m_favoriteUrls[2], and ids outside the filled range are ignored. This path goes straight
        // to the view, not through the address box.
        if (id >= WebpaneCommand::FirstFavorite && id < WebpaneCommand::FirstFavorite + int(m_favoriteUrls.size()))
            m_view->navigate(QString::fromStdString(m_favoriteUrls[std::size_t(id - WebpaneCommand::FirstFavorite)]));
    });
}

void CWebpaneFrame::onCommand(int id)
{
    using namespace WebpaneCommand;
    switch (id) {
    case FileOpen: openFile(); break;
    // Save and SaveAs both ask for a file name.
    case Save:
    case SaveAs: saveAs(); break;
    case Print: print(); break;
    case PrintPreview: showPrintPreview(); break;
    case Properties: showProperties(); break;
    // The action is checkable, so its state has already flipped when this runs.
    case Offline: PageEngine::setOffline(action(Offline)->isChecked()); break;
    // Exit posts WM_CLOSE instead of closing directly. The message map then calls close(), and
    // that runs closeEvent.
    case Exit: platform::postMessage(platform::WindowHandle::of(this), platform::WM_CLOSE); break;
    case Cut: m_view->cut(); break;
    case Copy: m_view->copy(); break;
    case Paste: m_view->paste(); break;
    case SelectAll: m_view->selectAll(); break;
    case Find: showFind(); break;
    case ToolBar: m_toolBar->setVisible(action(ToolBar)->isChecked()); break;
    case StatusBar: statusBar()->setVisible(action(StatusBar)->isChecked()); break;
    case Back: m_view->goBack(); break;
    case Forward: m_view->goForward(); break;
    case Home: navigateToSetting("Start Page", "about:blank"); break;
    case Search: navigateToSetting("Search Page", "about:blank"); break;
    case Stop: m_view->stop(); break;
    case Refresh: m_view->reloadPage(); break;
    // The five font sizes map to zoom steps from 4 (largest) down to 0 (smallest).
    case FontLargest: m_view->setTextZoom(4); break;
    case FontLarger: m_view->setTextZoom(3); break;
    case FontMedium: m_view->setTextZoom(2); break;
    case FontSmaller: m_view->setTextZoom(1); break;
    case FontSmallest: m_view->setTextZoom(0); break;
    case ViewSource: showSource(); break;
    case AddFavorite: addFavorite(); break;
    case OrganizeFavorites: organizeFavorites(); break;
    case InternetOptions: showInternetOptions(); break;
    case About: Webpane_ShowBrowserInfo(); break;
    case FavoritesButton:
    case FontButton: break; // only their drop-down arrows act
    default:
        // Example: id 11046 opens the setting "Link 11046", or about:blank if it is unset.
        if (id >= 11044 && id <= 11053)
            navigateToSetting(("Link " + std::to_string(id)).c_str(), "about:blank");
        break;
    }
}

void CWebpaneFrame::navigateToSetting(const char* key, const char* fallback)
{
    // Reads key from section "Webpane" of the "Webpane Library" settings. The fallback is used
    // when the key is missing.
    m_view->navigate(QString::fromStdString(platform::Settings(CWebpaneApp::kSettingsKey).getString("Webpane", key, fallback)));
}

void CWebpaneFrame::openFile()
{
    QFileDialog dialog(this, QStringLiteral("Öffnen"), QString(), QString::fromUtf8(kOpenFilter));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::ReadOnly, true);
    // Qt's own dialog speaks German with Qt's translations; a desktop's would follow its language.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    // Only an accepted dialog with a chosen file navigates.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        m_view->navigate(dialog.selectedFiles().constFirst());
}

void CWebpaneFrame::saveAs()
{
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Speichern unter"), QString(),
                                                      QStringLiteral("HTML-Dateien (*.htm *.html)"), nullptr,
                                                      QFileDialog::DontUseNativeDialog);
    // An empty path means the dialog was cancelled. A save that returns false shows an error box
    // naming the path.
    if (!path.isEmpty() && !m_view->saveDocument(path))
        platform::messageBox("Die Datei " + path.toStdString() + " konnte nicht gespeichert werden.", "Webpane",
                             platform::MessageButtons::Ok, platform::MessageIcon::Error);
}

void CWebpaneFrame::print()
{
    QPrinter printer;
    m_view->printWithDialog(&printer, this);
}

void CWebpaneFrame::showPrintPreview()
{
    // The preview dialog is made once and reopened on later calls.
    if (m_printPreview)
        m_printPreview->open();
    else
        m_printPreview = m_view->openPrintPreview(nullptr, this);
}

void CWebpaneFrame::showProperties()
{
    // Size is the byte count of the view's source text.
    const std::string text = "Titel:\t\t" + m_view->pageTitle().toStdString() + "\nAdresse:\t\t"
        + PageEngine::displayAddress(m_view->address()).toStdString() + "\nZeichensatz:\t" + m_view->charset()
        + "\nGröße:\t\t" + std::to_string(m_view->source().size()) + " Bytes";
    platform::messageBox(text, "Eigenschaften", platform::MessageButtons::Ok, platform::MessageIcon::Information);
}

void CWebpaneFrame::showSource()
{
    // The source window is created once. Every call refreshes its title and text from the current
    // page.
    if (!m_sourceWindow) {
        m_sourceWindow = new QPlainTextEdit(this);
        m_sourceWindow->setWindowFlag(Qt::Window);
        m_sourceWindow->setAttribute(Qt::WA_DeleteOnClose);
        m_sourceWindow->setReadOnly(true);
        m_sourceWindow->setLineWrapMode(QPlainTextEdit::NoWrap);
        m_sourceWindow->resize(700, 500);
    }
    m_sourceWindow->setWindowTitle(QStringLiteral("Quelltext - ") + PageEngine::displayAddress(m_view->address()));
    m_sourceWindow->setPlainText(QString::fromStdString(m_view->source()));
    m_sourceWindow->show();
}

void CWebpaneFrame::showFind()
{
    // The find dialog is created once and then shown and raised again.
    if (!m_findDialog)
        m_findDialog = new WebpaneFindDialog(m_view, this);
    m_findDialog->show();
    m_findDialog->raise();
}

void CWebpaneFrame::addFavorite()
{
    bool ok = false;
    // The suggested name is the page title turned into a file name.
    const QString name = QInputDialog::getText(this, QStringLiteral("Zu Favoriten hinzufügen"), QStringLiteral("Name:"),
                                               QLineEdit::Normal,
                                               QString::fromStdString(UrlShortcut::safeFileName(m_view->pageTitle().toStdString())), &ok);
    if (!ok)
        return;
    const QString folder = QString::fromStdString(FavoritesMenu::folder());
    QDir().mkpath(folder);
    // The name the user typed is cleaned again, since they may enter any text, and ".url" is
    // appended.
    const QString path = QDir(folder).filePath(QString::fromStdString(UrlShortcut::safeFileName(name.toStdString())) + QStringLiteral(".url"));
    // User name and password are stripped from the stored address.
    if (!UrlShortcut::write(path.toStdString(), m_view->address().toString(QUrl::RemoveUserInfo).toStdString()))
        platform::messageBox("Der Favorit konnte nicht gespeichert werden.", "Webpane", platform::MessageButtons::Ok,
                             platform::MessageIcon::Error);
}

void CWebpaneFrame::organizeFavorites()
{
    const QString folder = QString::fromStdString(FavoritesMenu::folder());
    // The folder is created if needed and then opened with the desktop's file handler. Either
    // failure shows the same error box.
    if (!QDir().mkpath(folder) || !QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        platform::messageBox("The path of the Favorites folder cannot be found.", "Error", platform::MessageButtons::Ok,
                             platform::MessageIcon::Error);
}

void CWebpaneFrame::showInternetOptions()
{
    WebpaneOptionsDialog dialog(this);
    dialog.exec();
}

// show 0 turns the frame into a frameless tool window without menu, bars or panel border, and show
// 1 restores them. Any other value, or a request for the current state, does nothing.
void CWebpaneFrame::showControls(int show)
{
    if (show == 0 && m_controlsShown) {
        // Geometry is saved first, because setWindowFlags hides the widget and may move it. The
        // window is shown again afterwards.
        const QRect rect = geometry();
        hide();
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
        m_view->setFrameShape(QFrame::NoFrame);
        menuBar()->hide();
        m_toolBar->hide();
        m_addressBar->hide();
        statusBar()->hide();
        setGeometry(rect);
        this->show();
        m_controlsShown = false;
    } else if (show == 1 && !m_controlsShown) {
        const QRect rect = geometry();
        hide();
        setWindowFlags(Qt::Window);
        m_view->setFrameShape(QFrame::StyledPanel);
        menuBar()->show();
        // On restore, the tool bar and status bar follow their View toggles, not their earlier
        // visibility.
        m_toolBar->setVisible(action(WebpaneCommand::ToolBar)->isChecked());
        m_addressBar->show();
        statusBar()->setVisible(action(WebpaneCommand::StatusBar)->isChecked());
        setGeometry(rect);
        this->show();
        m_controlsShown = true;
    }
}
