/*
 * Runs a mail session over a local Maildir store described by a MailProfile, with external
 * programs fetching and sending mail. Logon finds the profile, checks its Maildir, optionally runs
 * the profile's fetch command, and hands out a session number. Most later operations check
 * IsLoggedOn and read m_profile. Results are kept as MAPI codes in m_lastError, which Logon maps
 * to small negative numbers. Reading works on MaildirEntry lists from searchable; findMail and
 * openMail pick and open one mail, marking it read unless bPeek is set.
 */
#include "CPostfachSession.h"

#include "AttachmentName.h"
#include "CommandLine.h"
#include "FetchFailureText.h"
#include "MailComposer.h"
#include "MailMessage.h"
#include "MapiCodes.h"

#include "platform/AtomicFileBatch.h"
#include "platform/ChildProcess.h"
#include "platform/ErrorText.h"
#include "platform/MessageService.h"
#include "platform/Paths.h"
#include "platform/ScratchFolder.h"
#include "platform/Trace.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <unistd.h>

using namespace postfach;
namespace fs = std::filesystem;

namespace {

// Shared by every session in the process. The atomic increment gives concurrent Logons distinct
// numbers, starting at 1.
std::atomic<unsigned> gNextSession{1};

// The limit for the send program. The fetch program uses the profile's own timeout.
constexpr std::chrono::seconds kSendTimeLimit{60};
constexpr int kTracedErrorLines = 5;
// Of the error output only its end is kept: the trace shows its last lines.
constexpr std::size_t kKeptErrorBytes = 16 * 1024;

using platform::ChildProcess;

// A mail program run from its argument list: its standard output is discarded, the end of its
// error output kept for the trace.
ChildProcess::Result runMailProgram(const std::vector<std::string>& arguments, std::optional<std::string> input,
                                    std::chrono::milliseconds timeLimit)
{
    ChildProcess::Spec spec;
    spec.arguments = arguments;
    spec.input = std::move(input);
    spec.errors = {ChildProcess::Use::Capture, kKeptErrorBytes, true};
    spec.timeLimit = timeLimit;
    return ChildProcess::run(spec);
}

// Maps a MAPI code to Logon's result: 1 for success, a distinct negative number for each known
// failure, and -10 for any other. For example, MAPI_E_LOGIN_FAILURE gives -4.
int logonResult(unsigned code)
{
    switch (code) {
    case SUCCESS_SUCCESS: return 1;
    case MAPI_USER_ABORT: return -1;
    case MAPI_E_FAILURE: return -2;
    case MAPI_E_INSUFFICIENT_MEMORY: return -3;
    case MAPI_E_LOGIN_FAILURE: return -4;
    case MAPI_E_TOO_MANY_SESSIONS: return -5;
    default: return -10;
    }
}

// The copy is lowercased in place, so "Authentication Failed" matches as well.
bool namesLogonFailure(std::string errorOutput)
{
    for (char& c : errorOutput)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return errorOutput.find("[auth]") != std::string::npos
        || errorOutput.find("authentication failed") != std::string::npos
        || errorOutput.find("login failed") != std::string::npos
        || errorOutput.find("invalid credentials") != std::string::npos;
}

void traceProgramEnd(const char* what, const ChildProcess::Result& result, const std::string& secret)
{
    if (!result.started)
        PLATFORM_TRACE("%s command could not be started, errno %d\n", what, result.startError);
    else if (result.timedOut)
        PLATFORM_TRACE("%s command did not end within its time limit and was stopped\n", what);
    else if (result.signal != 0)
        PLATFORM_TRACE("%s command ended by signal %d\n", what, result.signal);
    else
        PLATFORM_TRACE("%s command ended with exit code %d\n", what, result.exitCode);
    // A secret must not reach the trace, even when a program echoes it.
    const std::string lines = FetchFailureText::lastLines(result.lastErrorLines(kTracedErrorLines), secret);
    if (!lines.empty())
        PLATFORM_TRACE("%s", lines.c_str());
}

// A private folder for the attachments of one call, removed with everything in it (that of a
// killed process at the next start, platform::ScratchFolder::removeAbandoned).
class CallFolder {
public:
    CallFolder()
        : m_folder("postfach")
    {
    }
    const std::string& path() const { return m_folder.path(); }

private:
    platform::ScratchFolder m_folder;
};

bool writeNewFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return !out.fail();
}

} // namespace

CPostfachSession::CPostfachSession()
{
    LoadMapi();
}

CPostfachSession::~CPostfachSession()
{
    Logoff();
    UnloadMapi();
}

void CPostfachSession::LoadMapi()
{
    if (!MailProfile::mailPresent()) {
        PLATFORM_TRACE("Mapi is not installed on this computer\n");
        return;
    }
    m_loaded = true;
}

void CPostfachSession::UnloadMapi()
{
    m_loaded = false;
}

unsigned CPostfachSession::openStore(const std::string& profileName, std::string& failure)
{
    m_profile = MailProfile::find(profileName);
    if (!m_profile) {
        failure = FetchFailureText::unknownProfile(profileName);
        // The two failures map to different Logon results: an unknown profile gives -4, a store
        // that is no Maildir gives -2.
        return MAPI_E_LOGIN_FAILURE;
    }
    if (!Maildir(m_profile->maildir).isValid()) {
        PLATFORM_TRACE("The mail store of profile %s is no Maildir: %s\n", profileName.c_str(),
                       m_profile->maildir.c_str());
        failure = FetchFailureText::noMaildir(*m_profile);
        m_profile.reset();
        return MAPI_E_FAILURE;
    }
    return SUCCESS_SUCCESS;
}

CPostfachSession::Fetch CPostfachSession::runFetch(const std::string& password, std::string& failure)
{
    // split yields nothing for an unparsable command line; both that and an empty list count as
    // Missing.
    const auto arguments = CommandLine::split(m_profile->fetchCommand);
    if (!arguments || arguments->empty()) {
        PLATFORM_TRACE("Profile %s has no usable fetch command\n", m_profile->name.c_str());
        failure = FetchFailureText::noCommand(*m_profile);
        return Fetch::Missing;
    }
    // The fetch program gets no input and is stopped after the profile's timeout in seconds.
    const ChildProcess::Result result = runMailProgram(*arguments, std::nullopt, std::chrono::seconds(m_profile->fetchTimeoutSeconds));
    traceProgramEnd("Fetch", result, password);
    if (result.succeeded())
        return Fetch::Done;
    // ran means the program started and ended on its own. Only then is its error output searched
    // for a logon failure; a timeout is analysed separately by UnreachableServer::silent.
    const bool ran = result.started && !result.timedOut;
    const bool refused = ran && namesLogonFailure(result.errorOutput);
    UnreachableServer unreachable;
    if (result.timedOut)
        unreachable = UnreachableServer::silent(result.errorOutput, *arguments);
    else if (ran)
        unreachable = UnreachableServer::recognise(result.errorOutput, *arguments);
    failure = FetchFailureText::failed(*m_profile, fs::path(arguments->front()).filename().string(), result, refused,
                                       unreachable, password);
    // A program that never started counts as Missing, like having no command, so Logon ends with 0
    // rather than an error code.
    if (!result.started)
        return Fetch::Missing;
    return refused ? Fetch::AuthenticationFailed : Fetch::Failed;
}

int CPostfachSession::Logon(CPostfach_PARAMETERS* rec)
{
    // Any earlier session ends first, so a failing Logon leaves the object logged off.
    Logoff();
    rec->strErrorText.clear();
    std::string failure;
    unsigned code = openStore(rec->strProfileName, failure);
    if (code != SUCCESS_SUCCESS && code != MAPI_USER_ABORT) {
        PLATFORM_TRACE("Failed to logon to MAPI using a new session, trying to acquire a shared one\n");
        // A shared session needs no profile, and there is no store without one; the user is
        // told why the named profile failed.
        std::string shared;
        code = openStore(std::string(), shared);
        // If the shared open succeeds, the logon goes on with that profile and the named profile's
        // failure text is not reported.
        if (code != SUCCESS_SUCCESS)
            PLATFORM_TRACE("Failed to logon to MAPI using a shared session, Error:%d\n", code);
    }
    // Fetching runs only after the store opened, and only when bForceDownload asks for it.
    if (code == SUCCESS_SUCCESS && rec->bForceDownload) {
        switch (runFetch(rec->strPassword, failure)) {
        case Fetch::Done: break;
        case Fetch::Missing:
            m_profile.reset();
            rec->strErrorText = failure;
            // Returns 0, which is outside logonResult's values, and leaves m_lastError as it was.
            return 0;
        case Fetch::AuthenticationFailed: code = MAPI_E_LOGIN_FAILURE; break;
        case Fetch::Failed: code = MAPI_E_FAILURE; break;
        }
    }
    m_lastError = code;
    if (code != SUCCESS_SUCCESS) {
        m_profile.reset();
        rec->strErrorText = failure;
        return logonResult(code);
    }
    // The post-increment hands out the current value. If the counter wrapped to 0, which means not
    // logged on, the next number is taken instead.
    m_session = gNextSession++;
    if (m_session == 0)
        m_session = gNextSession++;
    return 1;
}

bool CPostfachSession::Logoff()
{
    // False when there was no session, true when one was ended.
    if (m_session == 0)
        return false;
    m_session = 0;
    m_lastError = SUCCESS_SUCCESS;
    m_profile.reset();
    return true;
}

bool CPostfachSession::ResolveName(const std::string& name, std::string& resolved)
{
    const auto address = MailComposer::resolveAddress(name);
    if (!address) {
        PLATFORM_TRACE("Failed to resolve the name: %s, Error:%d\n", name.c_str(), MAPI_E_UNKNOWN_RECIPIENT);
        m_lastError = MAPI_E_UNKNOWN_RECIPIENT;
        return false;
    }
    resolved = *address;
    return true;
}

bool CPostfachSession::SendMail(CPostfach_PARAMETERS* rec)
{
    if (!IsLoggedOn())
        return false;
    // Each recipient that resolves is replaced in the record itself. One that does not stays as
    // written and only sets m_lastError, which the final result overwrites.
    for (std::vector<std::string>* list : {&rec->astrTo, &rec->astrCC, &rec->astrBCC}) {
        for (std::string& entry : *list) {
            std::string resolved;
            if (ResolveName(entry, resolved))
                entry = resolved;
        }
    }
    OutgoingMail mail;
    mail.subject = rec->strSubject;
    mail.text = rec->strNoteText;
    mail.to = rec->astrTo;
    mail.cc = rec->astrCC;
    mail.bcc = rec->astrBCC;
    for (std::size_t i = 0; i < rec->astrAttachmentPaths.size(); ++i) {
        const std::string& path = rec->astrAttachmentPaths[i];
        const bool titled = !rec->astrAttachmentNames.empty() && i < rec->astrAttachmentNames.size();
        // Without a name at that index, the path itself serves as the attachment's name.
        mail.attachments.push_back({path, titled ? rec->astrAttachmentNames[i] : path});
    }

    unsigned code = SUCCESS_SUCCESS;
    std::string missing;
    std::optional<std::string> bytes;
    // The first failing check decides the code: no recipients, then a missing attachment, then no
    // send command or a failed send program.
    if (mail.to.empty() && mail.cc.empty() && mail.bcc.empty()) {
        code = MAPI_E_INVALID_RECIPS;
    } else if (!(bytes = MailComposer::compose(mail, missing))) {
        PLATFORM_TRACE("Attachment not found: %s\n", missing.c_str());
        code = MAPI_E_ATTACHMENT_NOT_FOUND;
    } else {
        const auto arguments = CommandLine::split(m_profile->sendCommand);
        if (!arguments || arguments->empty()) {
            PLATFORM_TRACE("Profile %s has no usable send command\n", m_profile->name.c_str());
            code = MAPI_E_FAILURE;
        } else {
            // The composed mail is fed to the program's standard input, and the program must
            // finish within kSendTimeLimit.
            const ChildProcess::Result result = runMailProgram(*arguments, std::move(bytes), kSendTimeLimit);
            if (!result.succeeded()) {
                // Only a failed run is traced, with the password filtered from its error lines.
                traceProgramEnd("Send", result, rec->strPassword);
                code = MAPI_E_FAILURE;
            }
        }
    }
    if (code != SUCCESS_SUCCESS) {
        PLATFORM_TRACE("Failed to send mail message, Error:%d\n", code);
        m_lastError = code;
        return false;
    }
    m_lastError = SUCCESS_SUCCESS;
    return true;
}

std::optional<std::vector<MaildirEntry>> CPostfachSession::searchable(CPostfach_PARAMETERS* rec, bool& failed)
{
    failed = false;
    auto entries = Maildir(m_profile->maildir).list();
    if (!entries) {
        failed = true;
        return std::nullopt;
    }
    // With bUnreadOnly, message numbers and counts refer to unread mails only. For example, with
    // unread mails at listing positions 2 and 5, nMessageNumber 2 picks position 5.
    if (rec->bUnreadOnly)
        std::erase_if(*entries, [](const MaildirEntry& e) { return !e.unread; });
    return entries;
}

bool CPostfachSession::findMail(CPostfach_PARAMETERS* rec, MaildirEntry& entry)
{
    if (!IsLoggedOn())
        return false;
    // A message ID names a mail directly, ignoring bUnreadOnly and nMessageNumber.
    if (rec->bUseMessageID) {
        auto found = Maildir(m_profile->maildir).find(rec->strMessageID);
        if (!found) {
            PLATFORM_TRACE("Error retrieving message %s\r\n", rec->strMessageID.c_str());
            return false;
        }
        entry = *found;
        return true;
    }
    bool failed = false;
    const auto entries = searchable(rec, failed);
    if (failed) {
        PLATFORM_TRACE("Error while searching for messages\n");
        return false;
    }
    if (entries->empty()) {
        PLATFORM_TRACE("No messages.\n");
        return false;
    }
    // Numbers are 1-based, so 3 gives index 2, and any number below 2 picks the first mail.
    const std::size_t index = rec->nMessageNumber > 1 ? rec->nMessageNumber - 1 : 0;
    if (index >= entries->size()) {
        PLATFORM_TRACE("Message not found.\n");
        return false;
    }
    entry = (*entries)[index];
    // The ID is written back, so a later call can name the same mail with bUseMessageID.
    rec->strMessageID = entry.id;
    return true;
}

void CPostfachSession::markReadUnlessPeek(CPostfach_PARAMETERS* rec, MaildirEntry& entry)
{
    // Only an unread mail is marked. A failure to mark is traced but does not fail the read.
    if (!rec->bPeek && entry.unread && !Maildir(m_profile->maildir).markRead(entry))
        PLATFORM_TRACE("Could not mark message %s as read\n", entry.id.c_str());
}

std::unique_ptr<MailMessage> CPostfachSession::openMail(CPostfach_PARAMETERS* rec, MaildirEntry& entry)
{
    if (!findMail(rec, entry))
        return nullptr;
    auto message = MailMessage::read(entry.path);
    if (!message) {
        PLATFORM_TRACE("Error retrieving message %s\r\n", entry.id.c_str());
        noteUnreadable(rec, entry.path);
        return nullptr;
    }
    markReadUnlessPeek(rec, entry);
    return message;
}

void CPostfachSession::noteUnreadable(CPostfach_PARAMETERS* rec, const std::string& path)
{
    // The reading itself says no more than that it failed: opening the file again tells why.
    std::string cause = "Ihr Inhalt ist keine lesbare Mail";
    // O_NOFOLLOW and O_NONBLOCK keep the probe from following a symbolic link or blocking on a
    // special file. If the open succeeds, the content is blamed; otherwise errno is translated.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        cause = platform::ErrorText::german(errno);
    else
        ::close(fd);
    // Paths and causes are appended in pairs, so the two lists stay index-aligned.
    rec->astrUnreadablePaths.push_back(path);
    rec->astrUnreadableCauses.push_back(cause);
}

bool CPostfachSession::ReadMail(CPostfach_PARAMETERS* rec)
{
    MaildirEntry entry;
    const auto message = openMail(rec, entry);
    if (!message)
        return false;

    // The date comes from the store entry, not from the message's own headers.
    rec->strDateReceived = Maildir::deliveryText(entry);
    rec->strFrom = message->sender();
    rec->astrTo = message->recipients();
    // All recipients are reported in astrTo; CC and BCC are always emptied.
    rec->astrCC.clear();
    rec->astrBCC.clear();
    if (rec->astrTo.empty())
        PLATFORM_TRACE("No other recipients present for this message\n");
    rec->strSubject = message->subject();
    // With bEnvelopeOnly the text is left empty; a mail without text also gives "".
    rec->strNoteText = rec->bEnvelopeOnly ? std::string() : message->text().value_or(std::string());
    rec->astrAttachmentNames.clear();
    // Paths are emptied here; SaveAttachments expects the caller to fill astrAttachmentPaths, one
    // target folder per attachment.
    rec->astrAttachmentPaths.clear();
    std::vector<std::string> names;
    for (std::size_t i = 0; i < message->attachmentCount(); ++i)
        names.push_back(AttachmentName::safe(message->attachmentName(i)));
    // Saved under these names, two attachments of one name must not land on one file.
    rec->astrAttachmentNames = AttachmentName::distinct(names);
    if (rec->astrAttachmentNames.empty())
        PLATFORM_TRACE("No attachments present for this message\n");
    return true;
}

bool CPostfachSession::ReadHeaderData(CPostfach_PARAMETERS* rec)
{
    if (!IsLoggedOn())
        return false;
    bool failed = false;
    auto entries = searchable(rec, failed);
    if (failed) {
        PLATFORM_TRACE("Error while searching for messages\n");
        return false;
    }
    if (entries->empty()) {
        PLATFORM_TRACE("No messages.\n");
        return false;
    }
    bool listed = false;
    // The header lists are appended to, not cleared. strMessageID ends as the ID of the last mail
    // listed.
    for (MaildirEntry& entry : *entries) {
        const auto message = MailMessage::readHeaders(entry.path);
        if (!message) {
            // One mail that cannot be read keeps no other from being found.
            PLATFORM_TRACE("Error retrieving message %s\r\n", entry.id.c_str());
            noteUnreadable(rec, entry.path);
            continue;
        }
        rec->strMessageID = entry.id;
        listed = true;
        // Reading the headers also marks a mail read unless bPeek is set.
        markReadUnlessPeek(rec, entry);
        if (entry.id.empty())
            platform::messageBox("Fehler!\n\nMessage-ID der Mail kann nicht ermittelt werden");
        rec->astrHeaderMessageID.push_back(entry.id);
        rec->astrHeaderDate.push_back(Maildir::deliveryText(entry));
        rec->astrHeaderFrom.push_back(message->sender());
        rec->astrHeaderSubject.push_back(message->subject());
    }
    // True once any mail was listed, even if others could not be read.
    return listed;
}

bool CPostfachSession::storeAttachment(const std::string& folder, const std::string& scratchName,
                                       const std::string& bytes, const std::string& target)
{
    // The bytes go first to a scratch file in the call's private folder and then move to the
    // target; on POSIX, rename replaces an existing target.
    const std::string scratch = platform::Paths::join(folder, scratchName);
    if (!writeNewFile(scratch, bytes))
        return false;
    std::error_code ec;
    // rename fails across file systems, which the fallback below handles.
    fs::rename(scratch, target, ec);
    if (!ec)
        return true;
    // Another file system: the bytes go in beside the target and replace it in one step.
    platform::AtomicFileBatch batch;
    return batch.stage(target, bytes) && batch.commit();
}

bool CPostfachSession::SaveAttachments(CPostfach_PARAMETERS* rec)
{
    MaildirEntry entry;
    const auto message = openMail(rec, entry);
    if (!message)
        return false;
    const std::size_t count = message->attachmentCount();
    if (count == 0) {
        PLATFORM_TRACE("No attachments present for this message\n");
        return false;
    }
    CallFolder folder;
    // An empty path means the scratch folder could not be made.
    if (folder.path().empty()) {
        PLATFORM_TRACE("No temporary folder for the attachments\n");
        return false;
    }
    bool ok = true;
    std::vector<std::string> stored; // targets of this call: none is written twice
    // Attachments without a target folder at their index are skipped here and reported after the
    // loop.
    for (std::size_t j = 0; j < count && j < rec->astrAttachmentPaths.size(); ++j) {
        // The caller's name decides, so an attachment without a name of its own can be stored.
        const std::string targetName =
            AttachmentName::safe(j < rec->astrAttachmentNames.size() ? rec->astrAttachmentNames[j] : std::string());
        if (targetName.empty()) {
            PLATFORM_TRACE("Attachment %zu of message %s refused: its name is no plain file name\n", j + 1,
                           entry.id.c_str());
            ok = false;
            continue;
        }
        std::string uniqueName = targetName;
        std::string target = platform::Paths::join(rec->astrAttachmentPaths[j], uniqueName);
        // Two attachments going to the same folder under one name get numbered names, so a second
        // "a.txt" becomes "a (2).txt". Only the targets of this call are compared, not files
        // already on disk.
        for (int n = 2; std::find(stored.begin(), stored.end(), target) != stored.end(); ++n) {
            uniqueName = AttachmentName::numbered(targetName, n);
            target = platform::Paths::join(rec->astrAttachmentPaths[j], uniqueName);
        }
        // The name actually used is written back to the record.
        if (j < rec->astrAttachmentNames.size())
            rec->astrAttachmentNames[j] = uniqueName;
        // Recorded before writing, so even a failed write keeps the name taken for later
        // attachments.
        stored.push_back(target);
        const auto bytes = message->attachmentBytes(j);
        // The scratch file is named by the 1-based attachment number, so attachments never share
        // one.
        if (!bytes || !storeAttachment(folder.path(), std::to_string(j + 1), *bytes, target)) {
            PLATFORM_TRACE("Failed to store attachment %s\n", target.c_str());
            ok = false;
        }
    }
    // With fewer folders than attachments the user is told, and the call fails even when every
    // stored attachment succeeded.
    if (rec->astrAttachmentPaths.size() < count) {
        platform::messageBox("Fehler!\nEs konnten nicht alle Attachments kopiert werden.");
        return false;
    }
    return ok;
}

bool CPostfachSession::SaveMailBodyAsFile(CPostfach_PARAMETERS* rec)
{
    MaildirEntry entry;
    const auto message = openMail(rec, entry);
    if (!message)
        return false;
    const auto bytes = message->textBytes();
    platform::AtomicFileBatch batch;
    // A missing text, a failed staging or a failed commit all fail the save.
    if (!bytes || !batch.stage(rec->strBodyFileName, *bytes) || !batch.commit()) {
        PLATFORM_TRACE("Error for saving mail body\n");
        return false;
    }
    return true;
}

int CPostfachSession::GetMessageCount(CPostfach_PARAMETERS* rec)
{
    if (!IsLoggedOn())
        return -1;
    bool failed = false;
    const auto entries = searchable(rec, failed);
    if (failed) {
        PLATFORM_TRACE("Error while searching for messages\n");
        return -1;
    }
    // An empty list still counts as success and returns 0; only a listing failure gives -1.
    if (entries->empty())
        PLATFORM_TRACE("No messages.\n");
    return static_cast<int>(entries->size());
}
