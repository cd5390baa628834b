// The browser exports: the frame test, the halt test and the queueing of commands.
#include "Webpane.h"

#include "CWebpaneApp.h"
#include "CWebpaneDlg1.h"
#include "CWebpaneFrame.h"
#include "CWebpaneView.h"
#include "PageEngine.h"
#include "PageTexts.h"
#include "QueuedCommand.h"

#include "platform/MessageService.h"
#include "platform/Trace.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

// Every refusal traces the reason followed by the export's name.
void traceRefusal(const char* reason, const char* exportName)
{
    PLATFORM_TRACE("%s  - Funktion <%s> kann nicht ausgeführt werden!\n", reason, exportName);
}

// The frame behind a registered handle; nullptr (and a trace for a wrong kind) otherwise.
CWebpaneFrame* registeredFrame(platform::WindowHandle frame, const char* exportName)
{
    // An unregistered handle is refused without a trace; only handles that BrowserIndex accepts
    // are converted.
    if (!theWebpaneApp().BrowserIndex(frame, CWebpaneApp::kCheck))
        return nullptr;
    auto* window = frame.as<CWebpaneFrame>();
    // A registered handle that is not a CWebpaneFrame, or has no view, is traced, so callers may
    // use view() without a check.
    if (!window || !window->view()) {
        traceRefusal("Fehler bei Typumwandlung", exportName);
        return nullptr;
    }
    return window;
}

// The frame when its queue stands at a reached SendMessageToParent.
CWebpaneFrame* haltedFrame(platform::WindowHandle frame, const char* exportName)
{
    CWebpaneFrame* window = registeredFrame(frame, exportName);
    // The halt test runs only after the registration test, so an unregistered frame never gets
    // this trace.
    if (window && !window->queue().bHalted()) {
        traceRefusal("MessageQueue wurde nicht angehalten", exportName);
        return nullptr;
    }
    return window;
}

void queueCommand(platform::WindowHandle frame, CWebpane_PARAMETERS* rec, const char* command, const char* exportName)
{
    CWebpaneFrame* window = registeredFrame(frame, exportName);
    if (!window || !rec)
        return;
    // The caller's record is also changed to carry the command name before the record and name are
    // pushed onto the frame's queue.
    rec->pszCommand = command;
    window->queue().push(QueuedCommand(*rec, command));
}

bool put(platform::WindowHandle frame, CWebpane_PARAMETERS* rec, bool className, bool save, const char* exportName)
{
    CWebpaneFrame* window = haltedFrame(frame, exportName);
    // A missing halt, record, texts or page gives false before the page is touched.
    if (!window || !rec || !rec->pTexts)
        return false;
    CWebpaneView* view = window->view();
    if (!view->hasPage())
        return false;
    const bool written = PageTexts::put(view->page(), rec->nIndex, rec->pElementNumbers, *rec->pTexts, className);
    // The text cache is invalidated and the view refreshed even when nothing was written, so later
    // reads see the page as it stands.
    view->texts().invalidate();
    view->refresh();
    // Only a successful write by a save variant goes on to save; the result is then that of saving
    // to chFileName.
    if (!written || !save)
        return written;
    // The page's root element as it stands now; a file that cannot be written is a failure.
    return view->saveRootElement(QString::fromUtf8(rec->chFileName));
}

// Mode 2 maximises and 3 minimises. Mode 4 covers the parent's area in global coordinates. Mode 5
// uses rcWindow when any field is nonzero, and 6 is maximised and hidden. Other modes, and 5 with
// an all-zero rect, show the frame where it is. Modes 4, 5 and the default write the resulting
// geometry back into rcWindow.
void place(CWebpaneFrame* window, CWebpane_PARAMETERS* rec)
{
    auto writeBack = [&](const QRect& r) {
        rec->rcWindow = {r.x(), r.y(), r.width(), r.height()};
    };
    switch (rec->nWindowMode) {
    case 2:
        window->showMaximized();
        break;
    case 3:
        window->showMinimized();
        break;
    case 4: {
        QWidget* parent = rec->pParentWnd.widget();
        if (parent) {
            const QRect r(parent->mapToGlobal(QPoint(0, 0)), parent->size());
            writeBack(r);
            window->setGeometry(r);
        }
        window->show();
        break;
    }
    case 5: {
        const WebpaneRect& rc = rec->rcWindow;
        if (rc.left || rc.top || rc.right || rc.bottom) {
            // right and bottom are taken as width and height: {10, 20, 800, 600} gives 800x600 at
            // (10, 20), and writeBack stores it in the same form.
            window->setGeometry(rc.left, rc.top, rc.right, rc.bottom);
            window->show();
            writeBack(window->geometry());
            break;
        }
        // A mode 5 with an all-zero rect lands on case 6, fails its test and falls through to
        // default.
        [[fallthrough]];
    }
    case 6:
        if (rec->nWindowMode == 6) {
            // Maximised and hidden: an invisible browser that still loads pages.
            if (QScreen* screen = QGuiApplication::primaryScreen())
                window->setGeometry(screen->availableGeometry());
            window->hide();
            break;
        }
        [[fallthrough]];
    default:
        window->setGeometry(window->geometry());
        window->show();
        writeBack(window->geometry());
        break;
    }
}

} // namespace

extern "C" {

// Makes the app on first use and a frame that is not returned; Webpane_InitFrameWnd picks it up
// through lastCreatedFrame when given a null handle. The 1 is the CreateResult that
// Webpane_InitFrameWnd requires.
int Webpane_CreateBrowser()
{
    theWebpaneApp();
    new CWebpaneFrame();
    return 1;
}

platform::WindowHandle Webpane_InitFrameWnd(int CreateResult, platform::WindowHandle frame, CWebpane_PARAMETERS* rec)
{
    CWebpaneApp& app = theWebpaneApp();
    if (CreateResult != 1) {
        traceRefusal("Fehler CreateResult", "Webpane_InitFrameWnd");
        return {};
    }
    // A non-null handle must already be registered; a null one stands for the frame just made by
    // Webpane_CreateBrowser.
    if (!frame.isNull()) {
        if (!app.BrowserIndex(frame, CWebpaneApp::kCheck)) {
            PLATFORM_TRACE("Fehler - Frame-Pointer zeigt auf ungültigen Wert - Funktion <Webpane_InitFrameWnd> kann nicht ausgeführt werden!\n");
            return {};
        }
    } else {
        frame = app.lastCreatedFrame();
    }
    auto* window = frame.as<CWebpaneFrame>();
    if (!window) {
        traceRefusal("Fehler bei Typumwandlung", "Webpane_InitFrameWnd");
        return {};
    }
    // Registration comes before the record check, so a frame refused below for a missing
    // pParentWnd is still registered.
    app.BrowserIndex(frame, CWebpaneApp::kRegister);
    if (!rec || rec->pParentWnd.isNull()) {
        PLATFORM_TRACE("Fehler: pParentWnd nicht definiert - Funktion <Webpane_InitFrameWnd> kann nicht ausgeführt werden!\n");
        return {};
    }
    window->view()->pParentWnd = rec->pParentWnd;
    // A null title becomes an empty one.
    window->setFrameTitle(QString::fromUtf8(rec->pszTitle ? rec->pszTitle : ""));
    place(window, rec);
    window->update();
    window->setAcceptDrops(true);
    return frame;
}

void Webpane_CloseBrowser(platform::WindowHandle frame, CWebpane_PARAMETERS* rec)
{
    queueCommand(frame, rec, "CloseBrowser", "Webpane_CloseBrowser");
}

void Webpane_ShowBrowserInfo()
{
    platform::messageBox("WEBPANE Version 1.0", "Über WEBPANE", platform::MessageButtons::Ok,
                         platform::MessageIcon::Information);
}

void Webpane_GoHome(platform::WindowHandle frame, CWebpane_PARAMETERS* rec)
{
    queueCommand(frame, rec, "GoHome", "Webpane_GoHome");
}

void Webpane_Refresh(platform::WindowHandle frame, CWebpane_PARAMETERS* rec)
{
    queueCommand(frame, rec, "Refresh", "Webpane_Refresh");
}

void Webpane_GoBack(platform::WindowHandle frame, CWebpane_PARAMETERS* rec)
{
    queueCommand(frame, rec, "GoBack", "Webpane_GoBack");
}

void Webpane_GoForward(platform::WindowHandle frame, CWebpane_PARAMETERS* rec)
{
    queueCommand(frame, rec, "GoForward", "Webpane_GoForward");
}

void Webpane_GoTo(platform::WindowHandle frame, CWebpane_PARAMETERS* rec)
{
    queueCommand(frame, rec, "GoTo", "Webpane_GoTo");
}

void Webpane_SaveEmptyDocument(platform::WindowHandle frame, CWebpane_PARAMETERS* rec)
{
    queueCommand(frame, rec, "SaveEmptyDocument", "Webpane_SaveEmptyDocument");
}

void Webpane_SaveCompleteDocument(platform::WindowHandle frame, CWebpane_PARAMETERS* rec)
{
    queueCommand(frame, rec, "SaveCompleteDocument", "Webpane_SaveCompleteDocument");
}

void Webpane_SendMessageToParent(platform::WindowHandle frame, CWebpane_PARAMETERS* rec)
{
    // A SendMessageToParent without a parent window is refused with its own trace before anything
    // is queued.
    if (!registeredFrame(frame, "Webpane_SendMessageToParent") || !rec)
        return;
    if (rec->pParentWnd.isNull()) {
        traceRefusal("Zeiger auf ParentWnd = NULL", "Webpane_SendMessageToParent");
        return;
    }
    queueCommand(frame, rec, "SendMessageToParent", "Webpane_SendMessageToParent");
}

void Webpane_Continue(platform::WindowHandle frame, CWebpane_PARAMETERS*)
{
    // Releases the halt on any registered frame, whether halted or not; the record is not used.
    if (CWebpaneFrame* window = registeredFrame(frame, "Webpane_Continue"))
        window->queue().release();
}

int Webpane_GetTextQuantity(platform::WindowHandle frame, CWebpane_PARAMETERS* rec)
{
    CWebpaneFrame* window = haltedFrame(frame, "Webpane_GetTextQuantity");
    // -1 means refused (unregistered, not halted, or no record); 0 means there is no page. A null
    // search text counts as empty.
    if (!window || !rec)
        return -1;
    CWebpaneView* view = window->view();
    if (!view->hasPage())
        return 0;
    return view->texts().quantity(&view->page(), rec->pszSearchText ? rec->pszSearchText : "");
}

const char* Webpane_GetText(platform::WindowHandle frame, CWebpane_PARAMETERS* rec)
{
    CWebpaneFrame* window = haltedFrame(frame, "Webpane_GetText");
    if (!window || !rec)
        return nullptr;
    CWebpaneView* view = window->view();
    // Without a page, an empty text is kept on the view and its pointer returned, so the caller
    // still gets a string when the frame is accepted.
    if (!view->hasPage())
        return view->keepText({});
    const PageTexts::Result result = view->texts().text(&view->page(), rec->nSearchMode, rec->nIndex,
                                                        rec->pszSearchText ? rec->pszSearchText : "", rec->nOccurrence);
    // A fixed text from the result is returned directly; any other text is kept on the view, which
    // holds it until the next Webpane_GetText on this frame.
    return result.constant ? result.constant : view->keepText(result.text);
}

bool Webpane_PutText(platform::WindowHandle frame, CWebpane_PARAMETERS* rec)
{
    return put(frame, rec, false, false, "Webpane_PutText");
}

bool Webpane_PutAndSaveText(platform::WindowHandle frame, CWebpane_PARAMETERS* rec)
{
    return put(frame, rec, false, true, "Webpane_PutAndSaveText");
}

bool Webpane_PutElementClassName(platform::WindowHandle frame, CWebpane_PARAMETERS* rec)
{
    return put(frame, rec, true, false, "Webpane_PutElementClassName");
}

bool Webpane_PutAndSaveElementClassName(platform::WindowHandle frame, CWebpane_PARAMETERS* rec)
{
    return put(frame, rec, true, true, "Webpane_PutAndSaveElementClassName");
}

void Webpane_ShowDownloadBox(platform::WindowHandle frame, CWebpane_PARAMETERS* rec)
{
    CWebpaneFrame* window = registeredFrame(frame, "Webpane_ShowDownloadBox");
    if (!window || !rec)
        return;
    // The title and both box texts are passed straight from the record.
    window->view()->downloadBox().show(rec->pszTitle, rec->pszBoxText1, rec->pszBoxText2);
}

void Webpane_CloseDownloadBox(platform::WindowHandle frame, CWebpane_PARAMETERS*)
{
    if (CWebpaneFrame* window = registeredFrame(frame, "Webpane_CloseDownloadBox"))
        window->view()->downloadBox().close();
}

int Webpane_CheckBrowserFrame(platform::WindowHandle frame, CWebpane_PARAMETERS*)
{
    // BrowserIndex's answer is returned as is, with no trace; the record is not used.
    return theWebpaneApp().BrowserIndex(frame, CWebpaneApp::kCheck);
}

void Webpane_ShowFrame(platform::WindowHandle frame, CWebpane_PARAMETERS* rec)
{
    CWebpaneFrame* window = registeredFrame(frame, "Webpane_ShowFrame");
    // nShowControls is passed on unchecked.
    if (window && rec)
        window->showControls(rec->nShowControls);
}

} // extern "C"
