#pragma once
// Postfach's mail session: the user's local mail store, a Maildir per mail profile
// (MailProfile), read with GMime. It is searched, read and written like a mail client's store;
// a logon with the download flag first runs the profile's fetch command (getmail6, say), and
// sending hands the mail to the profile's send command ("sendmail -t -oi").
//
// Message ids are the Maildir unique names. Searches list the mails by delivery time, the
// unread ones only when bUnreadOnly is 1. Reading without bPeek marks a mail read.
// Diagnostics go to the debug trace in English; two situations show a German message box.
// One object at a time exists, created and deleted by the exports (Postfach.h).

#include "CPostfach_PARAMETERS.h"
#include "MailProfile.h"
#include "MailMessage.h"
#include "Maildir.h"

#include <memory>
#include <optional>
#include <string>

class CPostfachSession {
public:
    // Loads: the mail system is present when the setting "MAPI" of "Mail" is not 0.
    CPostfachSession();
    virtual ~CPostfachSession();
    CPostfachSession(const CPostfachSession&) = delete;
    CPostfachSession& operator=(const CPostfachSession&) = delete;

    void LoadMapi();
    void UnloadMapi();
    bool IsMapiInstalled() const { return m_loaded; }
    bool IsLoggedOn() const { return m_session != 0; }
    unsigned GetLastMapiError() const { return m_lastError; }

    // Opens the record's profile; with bForceDownload its fetch command runs first.
    // 1 logged on; 0 the profile has no fetch command (or it cannot be started);
    // -2 failure (a fetch failure or time-out among them); -4 logon failure (an unknown profile
    // or a missing Maildir, for which no shared session can stand in, or an authentication
    // failure reported by the fetch program); -1, -3, -5, -10 as the codes say. On every
    // result but 1 rec->strErrorText says why, for the user (FetchFailureText).
    int Logon(CPostfach_PARAMETERS* rec);
    // True when a session was held.
    bool Logoff();
    // A recipient text naming one mailbox with an address: resolved is its normal form.
    bool ResolveName(const std::string& name, std::string& resolved);
    bool SendMail(CPostfach_PARAMETERS* rec);
    bool ReadMail(CPostfach_PARAMETERS* rec);
    bool ReadHeaderData(CPostfach_PARAMETERS* rec);
    bool SaveAttachments(CPostfach_PARAMETERS* rec);
    bool SaveMailBodyAsFile(CPostfach_PARAMETERS* rec);
    // 0 none, -1 error.
    int GetMessageCount(CPostfach_PARAMETERS* rec);

private:
    enum class Fetch { Done, Missing, AuthenticationFailed, Failed };

    // Opens the profile's store; failure names why in failure.
    unsigned openStore(const std::string& profileName, std::string& failure);
    Fetch runFetch(const std::string& password, std::string& failure);
    bool findMail(CPostfach_PARAMETERS* rec, postfach::MaildirEntry& entry);
    std::optional<std::vector<postfach::MaildirEntry>> searchable(CPostfach_PARAMETERS* rec, bool& failed);
    void markReadUnlessPeek(CPostfach_PARAMETERS* rec, postfach::MaildirEntry& entry);
    // A mail file that could not be read, named with its cause in the record.
    static void noteUnreadable(CPostfach_PARAMETERS* rec, const std::string& path);
    // The mail the record names, read whole and then marked read unless peeked; null when it is
    // not there or cannot be read (then noted).
    std::unique_ptr<postfach::MailMessage> openMail(CPostfach_PARAMETERS* rec, postfach::MaildirEntry& entry);
    bool storeAttachment(const std::string& folder, const std::string& scratchName, const std::string& bytes,
                         const std::string& target);

    unsigned m_session = 0;
    unsigned m_lastError = 0;
    bool m_loaded = false;
    std::optional<postfach::MailProfile> m_profile;
};
