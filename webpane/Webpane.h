#pragma once
// Webpane: browser frames and dial-up connections for the caller's GUI thread.
//
// A browser frame is a top-level window with a page engine. Callers make one with
// Webpane_CreateBrowser and Webpane_InitFrameWnd (whose result is the frame handle of every
// later call) and drive it with queued commands (GoTo, SendMessageToParent, ...). The queue
// works them off in order: before each command it waits until the previous page has completed,
// then for the command's nDelay, then until a halt is released. SendMessageToParent halts the
// queue and posts WM_WEBPANE_PAGE_READY; while halted the caller reads and writes the page's
// texts and releases the queue with Webpane_Continue. A failed navigation posts
// WM_WEBPANE_NAVIGATE_ERROR and drops the rest of the queue.
//
// Window modes 1-6 and rcWindow of Webpane_InitFrameWnd are placement hints: frames are
// ordinary top-level windows, and a window manager may place them differently.
//
// Every export except the dial-up ones runs on the GUI thread. The dial-up exports may also be
// called from a worker thread; their dialogs then run on the GUI thread.

#include "CWebpane_PARAMETERS.h"

#include "platform/WindowHandle.h"
#include "platform/WindowMessage.h"

inline constexpr unsigned WM_WEBPANE_PAGE_READY = platform::WM_USER + 5;      // 1029
inline constexpr unsigned WM_WEBPANE_NAVIGATE_ERROR = platform::WM_USER + 6;  // 1030
inline constexpr unsigned WM_WEBPANE_DOWNLOAD_CANCEL = platform::WM_USER + 7; // 1031

extern "C" {

int Webpane_CreateBrowser();
platform::WindowHandle Webpane_InitFrameWnd(int CreateResult, platform::WindowHandle frame,
                                            CWebpane_PARAMETERS* rec);
void Webpane_CloseBrowser(platform::WindowHandle frame, CWebpane_PARAMETERS* rec);
void Webpane_ShowBrowserInfo();
void Webpane_GoHome(platform::WindowHandle frame, CWebpane_PARAMETERS* rec);
void Webpane_Refresh(platform::WindowHandle frame, CWebpane_PARAMETERS* rec);
void Webpane_GoBack(platform::WindowHandle frame, CWebpane_PARAMETERS* rec);
void Webpane_GoForward(platform::WindowHandle frame, CWebpane_PARAMETERS* rec);
void Webpane_GoTo(platform::WindowHandle frame, CWebpane_PARAMETERS* rec);
void Webpane_SaveEmptyDocument(platform::WindowHandle frame, CWebpane_PARAMETERS* rec);
void Webpane_SaveCompleteDocument(platform::WindowHandle frame, CWebpane_PARAMETERS* rec);
void Webpane_SendMessageToParent(platform::WindowHandle frame, CWebpane_PARAMETERS* rec);
void Webpane_Continue(platform::WindowHandle frame, CWebpane_PARAMETERS* rec);

// The text exports need a halted queue (a reached SendMessageToParent). Texts are UTF-8; the
// text of Webpane_GetText stays valid until the next Webpane_GetText on that frame.
int Webpane_GetTextQuantity(platform::WindowHandle frame, CWebpane_PARAMETERS* rec);
const char* Webpane_GetText(platform::WindowHandle frame, CWebpane_PARAMETERS* rec);
bool Webpane_PutText(platform::WindowHandle frame, CWebpane_PARAMETERS* rec);
bool Webpane_PutAndSaveText(platform::WindowHandle frame, CWebpane_PARAMETERS* rec);
bool Webpane_PutElementClassName(platform::WindowHandle frame, CWebpane_PARAMETERS* rec);
bool Webpane_PutAndSaveElementClassName(platform::WindowHandle frame, CWebpane_PARAMETERS* rec);

void Webpane_ShowDownloadBox(platform::WindowHandle frame, CWebpane_PARAMETERS* rec);
void Webpane_CloseDownloadBox(platform::WindowHandle frame, CWebpane_PARAMETERS* rec);
int Webpane_CheckBrowserFrame(platform::WindowHandle frame, CWebpane_PARAMETERS* rec);
void Webpane_ShowFrame(platform::WindowHandle frame, CWebpane_PARAMETERS* rec);

// Dials pszConnectionName; a dial that fails or cannot start ends in a message saying why.
bool Webpane_StartNetConnection(CWebpane_PARAMETERS* rec);
bool Webpane_StartNetConnection_ByDialog(CWebpane_PARAMETERS* rec);
// Hangs up the dial-up connections only; Ethernet, Wi-Fi, VPN and every other network stay up.
bool Webpane_EndNetConnection(CWebpane_PARAMETERS* rec);
// Appends the names of the active connections: dial-up ones and the other network connections
// up (Ethernet, Wi-Fi, VPN, a bridge, ...; without NetworkManager each device with a default
// route), so a caller sees that some connection is present.
int Webpane_GetNetConnections(CWebpane_PARAMETERS* rec);
// Appends the names of the dial-up entries that can be dialled (the phonebook) to
// pConnectionNames and gives their number; -1 when there is an entry but no list.
int Webpane_GetNetConnectionEntries(CWebpane_PARAMETERS* rec);

} // extern "C"
