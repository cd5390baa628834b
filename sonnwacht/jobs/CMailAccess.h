#pragma once
// Job 1: the logger's daily files from the mailbox. Counts the inverter data files missing
// since the project's first daily-file date, searches the mail store (Postfach) for mails
// whose subject is the project's MailSubject, files their attachments in the project's year
// folders, enters each new day into the yield files and, when days are still missing, has
// the mail client fetch new mail over the right dial-up connection.
//
// Runs on the job worker; the user interface is reached through JobUi. Attachments pass
// through one private folder per job run (a platform::ScratchFolder), which is removed at the
// end; the folders of killed runs are removed when the next run starts. A day file already
// filed is never replaced.
//
// A day's files are filed and the day entered in one journaled batch (JournaledDayEntry). When
// a write of any of them fails, the day is not entered, its mail stays unread for the next run,
// and the job stops there with one message naming the cause and the folder. A mail refused for
// its content is told once per run, and so is a mail whose file cannot be read (named with the
// cause; the other mails are read as ever).

#include "JournaledDayEntry.h"

#include "platform/DateTime.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

class CPostfach_PARAMETERS;
class CWrDayData;
class JobUi;

namespace platform {
class ScratchFolder;
}

class CMailAccess {
public:
    explicit CMailAccess(JobUi& ui);
    virtual ~CMailAccess();
    CMailAccess(const CMailAccess&) = delete;
    CMailAccess& operator=(const CMailAccess&) = delete;

    // The whole job.
    void UpdateDailyFiles();

    // The number of inverter data files ("int_kwr_YYMMDD.txt") of the open project missing
    // from its first daily-file date up to upTo (inclusive; a day after Today minus one day
    // is not expected yet). Appends the missing names, per year from the latest day back;
    // names is not cleared. Every expected name is looked up, so stray files never count.
    // No usable project: 0. Any thread; reads only the file system and the project record.
    static int CountMissingDailyFiles(const platform::DateTime& upTo, std::vector<std::string>& names);

    // "Achtung!\n\nFolgende Dateien konnten nicht ermittelt werden:\n\n" and the names, each on
    // a line of its own; after the 42nd name "...weitere..." ends the list, whether more follow
    // or not (more would make the box taller than the screen).
    static std::string MissingFilesText(const std::vector<std::string>& names);
    // The line added to the missing-files text when unread mails of another subject were seen:
    // how many, and the subject the project expects.
    static std::string OtherSubjectsText(std::size_t unreadMails, const std::string& expectedSubject);

    // Reads one mail, files its attachments and enters the day; true when the day was
    // entered. report: problems of the mail's content are shown to the user.
    bool StoreDailyFilesMail(const std::string& messageId, bool peek, bool report);

    // The date of the header line "Datum=YYMMDD" among the first five lines; false when the
    // file cannot be opened or holds no valid date (two-digit years from 80 give none).
    static bool ReadDayFileDate(const std::string& path, platform::DateTime& date);
    // "anomalie_kwr_#_%d_%d_%d.txt" of year, month and day. Always true.
    static bool MakeAnomalyFileName(std::string& name, const platform::DateTime& date);
    // A date from an attachment name: the part before the first "." split at "_", field 3
    // (variant 1) or 2, read as YYMMDD (years below 80 in 2000..2079). Always true; the date
    // stays unchanged when the field gives none.
    static bool GetDateFromFileName(const std::string& name, platform::DateTime& date, int variant);

    // Brings up the internet connection and lets the mail client fetch new mail: the result
    // of Postfach_DownloadMails (record.strErrorText then says why it failed), or -99 when no
    // connection could be made. With the project's PermanentInternet nothing is dialled or
    // hung up: the profile's fetch command runs, and a profile without one gives 1 at once.
    // With another connection up (state -1) a failed fetch hangs up and dials only when the
    // internet connection is a dial-up entry or a dial-up line is up.
    int DownloadMails(CPostfach_PARAMETERS& record);

    // An attachment name that may be used inside the private folder: not empty, not "." or
    // "..", no "/", "\" or control character.
    static bool IsSafeAttachmentName(const std::string& name);

    // The connection up now: 0 none, 1 the internet connection, 2 the logger's, -1 another
    // (any network that is not dial-up: Ethernet, Wi-Fi, VPN, a bridge, or without
    // NetworkManager a default route). Today's yield asks it too before it dials the logger.
    static int ConnectionState();

private:
    // What became of one mail.
    enum class MailOutcome {
        Entered,     // its day is entered
        Skipped,     // unreadable, or its day filed already: nothing to tell
        Refused,     // its content cannot be filed (told once)
        NotSaved,    // its attachments could not be saved: it stays unread (told once)
        WriteFailed, // a file of its day could not be written: it stays unread, the job stops
    };
    // Runs the header scan over one search's results; unread: the search saw only unread mails.
    void ScanHeaders(const CPostfach_PARAMETERS& headers, bool report, bool unread);
    // Names the mail files a search or a read could not read, with their causes, once per run:
    // whether such a mail brings a day cannot be told.
    void ReportUnreadable(const CPostfach_PARAMETERS& record);
    // StoreDailyFilesMail without marking the mail read.
    MailOutcome FileAndEnterDay(const std::string& messageId, bool report);
    // The day's files in one journaled batch with its entry.
    MailOutcome EnterDay(const platform::DateTime& date, const CWrDayData& day, const std::string& target,
                         const std::string& dayBytes, const std::vector<std::string>& names, bool report);
    // The first attachment whose lower-cased name contains part and may be used in the private folder.
    static const std::string* FirstAttachment(const std::vector<std::string>& names, const char* part);
    // Stops the job after a failed write, with its message.
    void ReportWriteFailure(const platform::DateTime& date, const JournaledDayEntry::Failure& failure);
    void LogOff();
    // Postfach_ReadMail of the mail by its id, framed by the cursor requests; peek false marks
    // it read.
    bool ReadMail(CPostfach_PARAMETERS& mail, const std::string& messageId, bool envelopeOnly, bool peek);
    void RemoveAttachments(const std::vector<std::string>& names);
    std::string TempPath(const std::string& name) const;
    bool EnsureTempFolder();
    int Message(const std::string& text);

    bool DialInternet(bool dialogOnly);
    // The project's mail profile has a fetch command.
    static bool ProfileFetches();
    // Hanging up and dialling may bring the mail: the internet connection is a dial-up entry,
    // or one of the connections up is a dial-up line.
    static bool DialupCouldHelp();

    JobUi& m_ui;
    std::unique_ptr<platform::ScratchFolder> m_scratch;
    std::string m_tempFolder;
    int m_missing = 0;
    // A write failed: the job ends without going on to further mails.
    bool m_stopped = false;
    // Mails told about in this run: no later search tells them again.
    std::set<std::string> m_told;
    // Unread mails seen whose subject is not the project's MailSubject.
    std::set<std::string> m_otherSubjects;
    // Mail files named as unreadable in this run.
    std::set<std::string> m_toldUnreadable;
};
