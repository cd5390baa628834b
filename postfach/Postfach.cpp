/*
 * Backs the C exports with two module-wide objects, a mail session and a POP3 client, each made on
 * demand and destroyed on log-off or disconnection. The mail exports run through ensureSession and
 * then call one session method through a member pointer; any failure logs off, so the next call
 * builds a fresh session, and bLogOffAfterCall closes the session after a success. FlagOverride
 * sets bUnreadOnly for the length of one call. The POP3 exports need an earlier
 * Postfach_WS_ConnectToServer, since none of them connects by itself.
 */
#include "Postfach.h"

#include "CPostfachPop3Client.h"
#include "CPostfachSession.h"
#include "FetchFailureText.h"

#include <functional>
#include <memory>

namespace {

// The two objects that live between calls.
std::unique_ptr<CPostfachSession> gSession;
std::unique_ptr<CPostfachPop3Client> gPop3;

// Restores a flag of the caller's record on every way out.
class FlagOverride {
public:
    // The old value is saved before it is overwritten; the referenced record must outlive this
    // object.
    FlagOverride(std::uint8_t& flag, std::uint8_t value) : m_flag(flag), m_saved(flag) { m_flag = value; }
    ~FlagOverride() { m_flag = m_saved; }
    FlagOverride(const FlagOverride&) = delete;
    FlagOverride& operator=(const FlagOverride&) = delete;

private:
    std::uint8_t& m_flag;
    std::uint8_t m_saved;
};

// A held session, made on demand. A registered object without a session (its load or logon
// failed) is replaced, so the settings are read again and the logon is made anew.
bool ensureSession(CPostfach_PARAMETERS* rec)
{
    if (gSession && gSession->IsLoggedOn())
        return true;
    // Replaces whatever object was held, including one that is not logged on, so the settings are
    // read again.
    gSession = std::make_unique<CPostfachSession>();
    // On false the new object stays in gSession without a logon, and the next call replaces it
    // again.
    if (!gSession->IsMapiInstalled())
        return false;
    // Logon returns an int; only a positive value counts as logged on.
    return gSession->Logon(rec) > 0;
}

bool mapiFrame(CPostfach_PARAMETERS* rec, bool (CPostfachSession::*operation)(CPostfach_PARAMETERS*))
{
    if (!rec)
        return false;
    // A failure in either step runs Postfach_LogOff, which destroys gSession.
    if (!ensureSession(rec) || !(gSession.get()->*operation)(rec)) {
        Postfach_LogOff(rec);
        return false;
    }
    // With bLogOffAfterCall set, the export's result becomes the log-off's result.
    return rec->bLogOffAfterCall ? Postfach_LogOff(rec) : true;
}

int countFrame(CPostfach_PARAMETERS* rec, std::uint8_t unreadOnly)
{
    if (!rec)
        return -1;
    // Declared before the logon, so bUnreadOnly is restored on the -1 return as well.
    FlagOverride unread(rec->bUnreadOnly, unreadOnly);
    if (!ensureSession(rec)) {
        Postfach_LogOff(rec);
        return -1;
    }
    // The count is returned even when the log-off that follows fails.
    const int count = gSession->GetMessageCount(rec);
    if (rec->bLogOffAfterCall)
        Postfach_LogOff(rec);
    return count;
}

bool pop3Call(CPostfach_PARAMETERS* rec, bool (CPostfachPop3Client::*operation)(CPostfach_PARAMETERS*))
{
    // Never connects: without a connected client the call fails at once.
    if (!rec || !gPop3 || !gPop3->IsConnected())
        return false;
    if (!(gPop3.get()->*operation)(rec))
        return false;
    return rec->bLogOffAfterCall ? Postfach_WS_DisconnectFromServer(rec) : true;
}

} // namespace

extern "C" {

bool Postfach_LogOn(CPostfach_PARAMETERS* rec)
{
    // A null record only reports whether a logged-on session is held.
    if (!rec)
        return gSession && gSession->IsLoggedOn();
    // An object left by a failed logon holds no session: this call logs on anew.
    return ensureSession(rec);
}

bool Postfach_SendMail(CPostfach_PARAMETERS* rec)
{
    return mapiFrame(rec, &CPostfachSession::SendMail);
}

bool Postfach_ReadMail(CPostfach_PARAMETERS* rec)
{
    return mapiFrame(rec, &CPostfachSession::ReadMail);
}

bool Postfach_ReadHeaderDataUnread(CPostfach_PARAMETERS* rec)
{
    if (!rec)
        return false;
    // Set outside mapiFrame, so the flag stays 1 through mapiFrame's log-off and is restored after
    // it returns.
    FlagOverride unread(rec->bUnreadOnly, 1);
    return mapiFrame(rec, &CPostfachSession::ReadHeaderData);
}

bool Postfach_ReadHeaderDataComplete(CPostfach_PARAMETERS* rec)
{
    if (!rec)
        return false;
    FlagOverride unread(rec->bUnreadOnly, 0);
    return mapiFrame(rec, &CPostfachSession::ReadHeaderData);
}

bool Postfach_SaveMailBodyAsFile(CPostfach_PARAMETERS* rec)
{
    return mapiFrame(rec, &CPostfachSession::SaveMailBodyAsFile);
}

int Postfach_GetMessageNumberComplete(CPostfach_PARAMETERS* rec)
{
    return countFrame(rec, 0);
}

int Postfach_GetMessageNumberUnread(CPostfach_PARAMETERS* rec)
{
    return countFrame(rec, 1);
}

bool Postfach_SaveAttachments(CPostfach_PARAMETERS* rec)
{
    return mapiFrame(rec, &CPostfachSession::SaveAttachments);
}

int Postfach_DownloadMails(CPostfach_PARAMETERS* rec)
{
    if (!rec)
        return 0;
    // Restored by hand on each return path below, including the -6 one.
    const std::uint8_t callersFlag = rec->bForceDownload;
    rec->bForceDownload = 1;
    rec->strErrorText.clear();
    // An object left by a failed logon holds no session to close; it is simply replaced.
    if (gSession && !gSession->IsLoggedOn())
        gSession.reset();
    // The previous session is closed first; Postfach_LogOff resets gSession even when the close
    // fails.
    if (gSession && !Postfach_LogOff(rec)) {
        rec->bForceDownload = callersFlag;
        return 0;
    }
    gSession = std::make_unique<CPostfachSession>();
    int result = 0;
    // Without mail present, result stays 0 and strErrorText gives the reason.
    if (!gSession->IsMapiInstalled())
        rec->strErrorText = postfach::FetchFailureText::mailOff();
    if (gSession->IsMapiInstalled()) {
        // Logon's value is passed on unchanged, for example -2 or -4.
        result = gSession->Logon(rec);
        if (rec->bLogOffAfterCall) {
            // Restored before the log-off, which can return early with -6 in place of the logon's
            // result.
            rec->bForceDownload = callersFlag;
            if (!Postfach_LogOff(rec))
                return -6;
        }
    }
    rec->bForceDownload = callersFlag;
    return result;
}

bool Postfach_LogOff(CPostfach_PARAMETERS* rec)
{
    if (!gSession)
        return false;
    const bool result = gSession->Logoff();
    // The session object is dropped even when Logoff reports failure.
    gSession.reset();
    return result;
}

bool Postfach_WS_ConnectToServer(CPostfach_PARAMETERS* rec)
{
    if (!rec)
        return false;
    if (!gPop3)
        gPop3 = std::make_unique<CPostfachPop3Client>();
    // ConnectToServer runs only when not yet connected; after a failed attempt the client object
    // stays, so a later call retries on it.
    return gPop3->IsConnected() || gPop3->ConnectToServer(rec);
}

bool Postfach_WS_DisconnectFromServer(CPostfach_PARAMETERS* rec)
{
    if (!gPop3)
        return false;
    gPop3->DisconnectFromServer();
    gPop3.reset();
    return true;
}

int Postfach_WS_GetMessageNumberOnServer(CPostfach_PARAMETERS* rec)
{
    if (!rec || !gPop3 || !gPop3->IsConnected())
        return -1;
    // The count is returned whatever the disconnection does.
    const int count = gPop3->GetMessageNumberOnServer(rec);
    if (rec->bLogOffAfterCall)
        Postfach_WS_DisconnectFromServer(rec);
    return count;
}

bool Postfach_WS_ReadMailDataOnServer(CPostfach_PARAMETERS* rec)
{
    return pop3Call(rec, &CPostfachPop3Client::ReadMailDataOnServer);
}

bool Postfach_WS_DeleteMailOnServer(CPostfach_PARAMETERS* rec)
{
    return pop3Call(rec, &CPostfachPop3Client::DeleteMailOnServer);
}

} // extern "C"
