#include "CMailAccess.h"

#include "JobUi.h"
#include "JournaledDayEntry.h"

#include "CKel_Standard1.h"
#include "MailProfile.h"
#include "Postfach.h"
#include "Webpane.h"
#include "platform/Paths.h"
#include "platform/ScratchFolder.h"
#include "platform/TextFile.h"
#include "platform/Trace.h"
#include "platform/WholeFile.h"
#include "sonnwacht/data/CErtragValues.h"
#include "sonnwacht/data/CProjectParameters.h"
#include "sonnwacht/data/CWrDataFile.h"
#include "sonnwacht/data/CWrDayData.h"
#include "sonnwacht/data/SonnwachtContext.h"
#include "sonnwacht/data/WrColumns.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>


namespace {

constexpr const char* kUnreadText = "Durchsuche ungelesene Mails nach Tagesfiles - Bitte warten...";
constexpr const char* kAllText = "Durchsuche alle Mails nach Tagesfiles - Bitte warten...";
constexpr const char* kFetchText = "Rufe neue Mails vom Mailserver ab - Bitte warten...";
constexpr const char* kNotSaved = "Fehler!\n\nTagesfiles konnten nicht korrekt gespeichert werden.";
constexpr const char* kYieldError = "Fehler!\n\nErtrag-Dateien konnten nicht korrekt aktualisiert werden.";
constexpr const char* kDownloadError = "Fehler beim Herunterladen der Mails vom Server!";
// Names listed in the final message before "...weitere...".
constexpr std::size_t kListedNames = 42;
// Unreadable mails listed in one message before "...weitere...".
constexpr std::size_t kListedUnreadable = 10;

CProjectParameters& project() { return SonnwachtContext::project(); }

std::string lowerCase(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string yearFolder(const char* kind, int year)
{
    return project().ProjectPath + kind + "/" + std::to_string(year);
}

CPostfach_PARAMETERS mailRecord()
{
    CPostfach_PARAMETERS record;
    record.strProfileName = project().MailUserProfileName;
    record.strPassword = "";
    return record;
}

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Why no mail can be read with the project's mail profile, as the user is told it; empty when
// the mail settings allow it.
std::string mailSettingsProblem()
{
    const std::string settingsFile = "~/.config/Postfach/Postfach.ini";
    if (!postfach::MailProfile::mailPresent())
        return "Der Mailzugang ist ausgeschaltet: In der Datei " + settingsFile
               + " fehlt im Abschnitt [Mail] die Zeile MAPI=1.";
    const std::string& name = project().MailUserProfileName;
    if (name.empty())
        return "Im Projekt ist kein Mail-Profil eingetragen. Tragen Sie in den Projekteinstellungen den "
               "Namen eines Abschnitts der Datei " + settingsFile + " ein.";
    if (!postfach::MailProfile::find(name))
        return "Das Mail-Profil \"" + name + "\" des Projekts ist nicht eingerichtet: In der Datei "
               + settingsFile + " fehlt der Abschnitt [" + name + "] mit der Zeile Maildir=<Ordner der Mails>.";
    return std::string();
}

// The leading number of text as atoi reads it, 0 without digits.
int leadingNumber(const std::string& text) { return std::atoi(text.c_str()); }

} // namespace

CMailAccess::CMailAccess(JobUi& ui)
    : m_ui(ui)
{
}

CMailAccess::~CMailAccess() = default;

int CMailAccess::Message(const std::string& text) { return m_ui.message(text); }

// ---- counting ----

int CMailAccess::CountMissingDailyFiles(const platform::DateTime& upTo, std::vector<std::string>& names)
{
    if (!SonnwachtContext::projectPathIsUsable())
        return 0;
    const platform::DateTime first = project().DateFirstTagesfiles;
    const platform::DateTime yesterday = SonnwachtContext::today().addDays(-1);
    if (!first.isValid() || !upTo.isValid() || !yesterday.isValid())
        return 0;
    int total = 0;
    for (int year = first.year(); year <= upTo.year(); ++year) {
        const platform::DateTime a = year == first.year() ? first.date() : platform::DateTime(year, 1, 1);
        platform::DateTime b = year == upTo.year() ? upTo : platform::DateTime(year, 12, 31);
        if (b > yesterday)
            b = yesterday; // today's file is not expected yet
        const std::string folder = yearFolder("WrData", year);
        for (platform::DateTime d = b.date(); d.isValid() && d >= a; d = d.addDays(-1)) {
            std::string name;
            CWrDataFile::MakeInverterFileName(name, d);
            if (!platform::Paths::exists(folder + "/" + name)) {
                names.push_back(name);
                ++total;
            }
        }
    }
    return total;
}

// ---- the job ----

void CMailAccess::UpdateDailyFiles()
{
    // Attachments a killed run left behind.
    platform::ScratchFolder::removeAbandoned();
    std::vector<std::string> names;
    m_missing = CountMissingDailyFiles(SonnwachtContext::today(), names);
    if (m_missing <= 0) {
        Message("Tagesfiles sind bereits aktuell!");
        m_ui.refreshCharts(true);
        return;
    }
    // Without usable mail settings every search would fail silently: the user learns why.
    if (const std::string problem = mailSettingsProblem(); !problem.empty()) {
        Message(std::string(kDownloadError) + "\n\n" + problem);
        m_ui.refreshCharts(true);
        return;
    }

    {
        m_ui.showProgress(kUnreadText);
        CPostfach_PARAMETERS headers = mailRecord();
        headers.bPeek = 1;
        m_ui.requestCursor(1);
        const bool found = Postfach_ReadHeaderDataUnread(&headers);
        m_ui.requestCursor(2);
        ReportUnreadable(headers);
        if (found)
            ScanHeaders(headers, true, true);
        m_ui.hideProgress();
    }

    if (m_missing > 0 && !m_ui.stopRequested() && !m_stopped) {
        CPostfach_PARAMETERS download = mailRecord();
        const int result = DownloadMails(download);
        PLATFORM_TRACE("Ergebnis beim Herunterladen der Mails vom Server:\t%d\n", result);
        if (result <= 0) {
            Message(download.strErrorText.empty() ? std::string(kDownloadError)
                                                  : std::string(kDownloadError) + "\n\n" + download.strErrorText);
            m_ui.refreshCharts(true);
            return;
        }
        download.bPeek = 1;
        download.bForceDownload = 0;
        m_ui.requestCursor(1);
        const bool found = Postfach_ReadHeaderDataUnread(&download);
        m_ui.requestCursor(2);
        ReportUnreadable(download);
        if (found) {
            m_ui.letQueuedMessagesThrough();
            m_ui.showProgress(kUnreadText);
            ScanHeaders(download, true, true);
            m_ui.hideProgress();
        }
    }

    if (m_missing > 0 && !m_ui.stopRequested() && !m_stopped) {
        m_ui.letQueuedMessagesThrough();
        m_ui.showProgress(kAllText);
        CPostfach_PARAMETERS headers = mailRecord();
        headers.bPeek = 1;
        m_ui.requestCursor(1);
        const bool found = Postfach_ReadHeaderDataComplete(&headers);
        m_ui.requestCursor(2);
        ReportUnreadable(headers);
        if (found)
            ScanHeaders(headers, false, false);
        m_ui.hideProgress();
    }

    LogOff();
    // A job stopped by a failed write has said so, and nothing more.
    if (!m_stopped) {
        names.clear();
        m_missing = CountMissingDailyFiles(SonnwachtContext::today(), names);
        Message("Tagesfiles wurden aktualisiert!");
        if (m_missing > 0) {
            // Logger mails of another subject would look like no mails at all.
            std::string text = MissingFilesText(names);
            if (!m_otherSubjects.empty())
                text += "\n" + OtherSubjectsText(m_otherSubjects.size(), project().MailSubject);
            Message(text);
        }
    }
    m_ui.refreshCharts(true);
}

void CMailAccess::LogOff()
{
    CPostfach_PARAMETERS logOff = mailRecord();
    m_ui.requestCursor(1);
    Postfach_LogOff(&logOff);
    m_ui.requestCursor(2);
}

std::string CMailAccess::OtherSubjectsText(std::size_t unreadMails, const std::string& expectedSubject)
{
    const std::string count = std::to_string(unreadMails);
    return (unreadMails == 1 ? "1 ungelesene Mail hat" : count + " ungelesene Mails haben")
           + " einen anderen Betreff als \"" + expectedSubject
           + "\", den das Projekt für Tagesfiles erwartet (Projekteinstellungen).\n";
}

std::string CMailAccess::MissingFilesText(const std::vector<std::string>& names)
{
    std::string text = "Achtung!\n\nFolgende Dateien konnten nicht ermittelt werden:\n\n";
    const std::size_t listed = std::min(names.size(), kListedNames);
    for (std::size_t i = 0; i < listed; ++i)
        text += names[i] + "\n";
    if (listed == kListedNames)
        text += "...weitere...\n";
    return text;
}

void CMailAccess::ScanHeaders(const CPostfach_PARAMETERS& headers, bool report, bool unread)
{
    const std::size_t n = headers.astrHeaderMessageID.size();
    int processed = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (m_ui.stopRequested() || m_stopped)
            return;
        const std::string& id = headers.astrHeaderMessageID[i];
        const bool daily = i < headers.astrHeaderSubject.size() && headers.astrHeaderSubject[i] == project().MailSubject;
        if (!daily && unread)
            m_otherSubjects.insert(id);
        // A mail told about once in this run is not read again.
        if (daily && m_told.count(id) == 0) {
            if (StoreDailyFilesMail(id, false, report))
                --m_missing;
        }
        if (m_missing <= 0) {
            m_ui.setProgress(100);
            return;
        }
        ++processed;
        m_ui.setProgress(int(processed * 100 / int(n)));
    }
}

void CMailAccess::ReportUnreadable(const CPostfach_PARAMETERS& record)
{
    std::vector<std::size_t> untold;
    for (std::size_t i = 0; i < record.astrUnreadablePaths.size() && i < record.astrUnreadableCauses.size(); ++i)
        if (m_toldUnreadable.insert(record.astrUnreadablePaths[i]).second)
            untold.push_back(i);
    if (untold.empty())
        return;
    const bool one = untold.size() == 1;
    std::string text = one ? "Fehler!\n\nEine Mail im Mail-Ordner kann nicht gelesen werden:\n"
                           : "Fehler!\n\n" + std::to_string(untold.size())
                                 + " Mails im Mail-Ordner können nicht gelesen werden:\n";
    const std::size_t listed = std::min(untold.size(), kListedUnreadable);
    for (std::size_t k = 0; k < listed; ++k)
        text += "\n" + record.astrUnreadablePaths[untold[k]] + "\nGrund: " + record.astrUnreadableCauses[untold[k]] + ".\n";
    if (listed < untold.size())
        text += "\n...weitere...\n";
    Message(text + (one ? "\nEnthält sie Tagesfiles, fehlt ihr Tag, bis sie gelesen werden kann: Bitte prüfen Sie die "
                          "Zugriffsrechte der Datei."
                        : "\nEnthalten sie Tagesfiles, fehlen deren Tage, bis sie gelesen werden können: Bitte prüfen "
                          "Sie die Zugriffsrechte der Dateien."));
}

// ---- one mail ----

bool CMailAccess::EnsureTempFolder()
{
    if (!m_tempFolder.empty())
        return true;
    auto scratch = std::make_unique<platform::ScratchFolder>("tagesfiles");
    if (scratch->path().empty())
        return false;
    m_scratch = std::move(scratch);
    m_tempFolder = m_scratch->path();
    return true;
}

std::string CMailAccess::TempPath(const std::string& name) const { return m_tempFolder + "/" + name; }

void CMailAccess::RemoveAttachments(const std::vector<std::string>& names)
{
    for (const std::string& name : names) {
        if (IsSafeAttachmentName(name))
            ::unlink(TempPath(name).c_str());
    }
}

bool CMailAccess::IsSafeAttachmentName(const std::string& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || u < 0x20 || u == 0x7f)
            return false;
    }
    return true;
}

bool CMailAccess::StoreDailyFilesMail(const std::string& messageId, bool peek, bool report)
{
    // The mail counts as read only once it has been dealt with: a mail whose day a kill or a
    // failed write kept from being entered, or whose attachments could not be saved, stays
    // unread, and the next job takes it up in its place among the unread mails, so the days
    // are entered in the same order.
    const MailOutcome outcome = FileAndEnterDay(messageId, report);
    if (outcome == MailOutcome::Refused || outcome == MailOutcome::NotSaved)
        m_told.insert(messageId);
    const bool keepUnread = outcome == MailOutcome::NotSaved || outcome == MailOutcome::WriteFailed;
    if (!peek && !keepUnread) {
        CPostfach_PARAMETERS envelope = mailRecord();
        ReadMail(envelope, messageId, true, false);
    }
    return outcome == MailOutcome::Entered;
}

bool CMailAccess::ReadMail(CPostfach_PARAMETERS& mail, const std::string& messageId, bool envelopeOnly, bool peek)
{
    mail.strMessageID = messageId;
    mail.bEnvelopeOnly = envelopeOnly ? 1 : 0;
    mail.bUseMessageID = 1;
    mail.bPeek = peek ? 1 : 0;
    m_ui.requestCursor(1);
    const bool read = Postfach_ReadMail(&mail);
    m_ui.requestCursor(2);
    return read;
}

CMailAccess::MailOutcome CMailAccess::FileAndEnterDay(const std::string& messageId, bool report)
{
    CPostfach_PARAMETERS mail = mailRecord();
    if (!ReadMail(mail, messageId, false, true)) {
        ReportUnreadable(mail);
        return MailOutcome::Skipped;
    }

    if (mail.astrAttachmentNames.empty()) {
        if (report)
            Message("Fehler!\nMail mit Tagesfiles enthält keine Attachments.");
        return report ? MailOutcome::Refused : MailOutcome::Skipped;
    }
    // Without a private folder no mail can be filed: the job stops, the mail stays unread.
    if (!EnsureTempFolder()) {
        Message(kNotSaved);
        m_stopped = true;
        return MailOutcome::WriteFailed;
    }
    mail.astrAttachmentPaths.assign(mail.astrAttachmentNames.size(), m_tempFolder);
    m_ui.requestCursor(1);
    const bool saved = Postfach_SaveAttachments(&mail);
    m_ui.requestCursor(2);
    const std::vector<std::string>& names = mail.astrAttachmentNames;
    if (!saved) {
        RemoveAttachments(names);
        Message(kNotSaved);
        return MailOutcome::NotSaved;
    }
    const std::string* inverterFile = FirstAttachment(names, "int_");
    if (inverterFile == nullptr) {
        RemoveAttachments(names);
        if (report)
            Message("Fehler!\n\nAttachment mit Wechselrichter-Daten fehlt.\n"
                    "Tagesfiles konnten nicht korrekt gespeichert werden.");
        return report ? MailOutcome::Refused : MailOutcome::Skipped;
    }
    platform::DateTime date;
    if (!ReadDayFileDate(TempPath(*inverterFile), date)) {
        RemoveAttachments(names);
        if (report)
            Message("Fehler!\n\nDatum der Wechselrichter-Datei\n\n\t" + *inverterFile + "\n\nist ungültig.");
        return report ? MailOutcome::Refused : MailOutcome::Skipped;
    }
    std::string fileName;
    CWrDataFile::MakeInverterFileName(fileName, date);
    const std::string target = yearFolder("WrData", date.year()) + "/" + fileName;
    if (platform::Paths::exists(target)) {
        RemoveAttachments(names);
        return MailOutcome::Skipped;
    }
    // The day file must fit the project before it is filed: a later mail can still bring a
    // good file for the day. One message tells why it does not.
    auto day = std::make_unique<CWrDayData>();
    std::string dayBytes;
    if (!platform::TextFile::readBytes(TempPath(*inverterFile), dayBytes)) {
        RemoveAttachments(names);
        Message(kNotSaved);
        return MailOutcome::NotSaved;
    }
    const CWrDataFile::Outcome read =
        CWrDataFile::ReadQuietly(dayBytes, day.get(), project().WrNumber, project().Intervall, WrColumns::All);
    if (read.kind != CWrDataFile::Outcome::Loaded) {
        RemoveAttachments(names);
        if (read.kind == CWrDataFile::Outcome::NotRead) {
            Message(kYieldError);
        } else {
            // The same mail is met again at every run until it is deleted: say which one it is.
            std::string longDate;
            CKel_Standard1::FormatDateLong(date, longDate);
            CWrDataFile::Report(read, project().WrNumber, project().Intervall,
                                "Die Wechselrichter-Datei \"" + *inverterFile + "\" vom\n\n\t" + longDate
                                    + "\n\naus einer Mail mit Tagesfiles wurde deshalb nicht gespeichert.");
        }
        return MailOutcome::Refused;
    }
    const MailOutcome outcome = EnterDay(date, *day, target, dayBytes, names, report);
    RemoveAttachments(names);
    return outcome;
}

const std::string* CMailAccess::FirstAttachment(const std::vector<std::string>& names, const char* part)
{
    // Names are used only as the mail library reported them, and only when they stay inside
    // the private folder.
    for (const std::string& name : names) {
        if (IsSafeAttachmentName(name) && lowerCase(name).find(part) != std::string::npos)
            return &name;
    }
    return nullptr;
}

CMailAccess::MailOutcome CMailAccess::EnterDay(const platform::DateTime& date, const CWrDayData& day,
                                               const std::string& target, const std::string& dayBytes,
                                               const std::vector<std::string>& names, bool report)
{
    // The anomaly and input files go in with the day: a kill leaves neither them nor a
    // temporary of theirs without the day, and a failed write of any of them keeps the day out.
    struct Beside {
        const char* part;
        std::string path;
        const char* missing;
    };
    std::string anomalyName;
    MakeAnomalyFileName(anomalyName, date);
    const Beside beside[] = {
        {"anom", yearFolder("Anomalie", date.year()) + "/" + anomalyName, "Anomalie-Datei"},
        {"tag_", yearFolder("SonnlogInput", date.year()) + "/tag_xxx.txt", "Input-Datei"},
    };
    std::string longDate;
    CKel_Standard1::FormatDateLong(date, longDate);
    std::array<std::string, std::size(beside)> contents;
    std::vector<JournaledDayEntry::FiledFile> others;
    for (std::size_t i = 0; i < std::size(beside); ++i) {
        const std::string* name = FirstAttachment(names, beside[i].part);
        if (name == nullptr) {
            if (report)
                Message(std::string("Warnung!\n\n") + beside[i].missing + " vom\n\n\t" + longDate
                        + "\n\nwar nicht in der Mail mit Tagesfiles enthalten.");
            continue;
        }
        if (!platform::TextFile::readBytes(TempPath(*name), contents[i])) {
            Message(kNotSaved);
            return MailOutcome::NotSaved;
        }
        others.push_back({beside[i].path, contents[i]});
    }

    CErtragValues values;
    for (int v = 0; v < project().WrNumber && v < MAX_WR_NUMBER; ++v)
        values.DayValues[v] = day.DaySums[v];
    // The day file is filed together with the day's entry: a kill never leaves it filed with
    // the day not entered, where it would no longer count as missing.
    JournaledDayEntry::Failure failure;
    if (JournaledDayEntry::Enter(date, &values, target, dayBytes, others, &failure))
        return MailOutcome::Entered;
    // A project file that could not be read ("Result.zab") has told so and fails every day
    // alike: the job stops as after a failed write, and the mail waits for the next run.
    ReportWriteFailure(date, failure);
    return MailOutcome::WriteFailed;
}

void CMailAccess::ReportWriteFailure(const platform::DateTime& date, const JournaledDayEntry::Failure& failure)
{
    m_stopped = true;
    // Empty when a link out of the data folder was refused, or a file could not be read: their
    // messages have been shown.
    const std::string why = JournaledDayEntry::FailureText(failure);
    if (why.empty())
        return;
    std::string longDate;
    CKel_Standard1::FormatDateLong(date, longDate);
    Message("Fehler!\n\nDie Tagesfiles vom\n\n\t" + longDate + "\n\nkonnten nicht gespeichert werden.\n\n" + why
            + "\n\nDer Tag wurde nicht eingetragen; seine Mail bleibt ungelesen und wird beim nächsten "
              "Aktualisieren wieder gelesen.");
}

// ---- dates and names ----

bool CMailAccess::ReadDayFileDate(const std::string& path, platform::DateTime& date)
{
    if (!platform::WholeFile::canRead(path))
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::string line;
    for (int i = 0; i < 5 && std::getline(in, line); ++i) {
        if (line.size() > 100000)
            line.resize(100000);
        if (line.find('=') == std::string::npos)
            continue;
        std::string key;
        std::string value;
        CKel_Standard1::GetToken(line, "=", 1, key);
        if (lowerCase(trimmed(key)) != "datum")
            continue;
        CKel_Standard1::GetToken(line, "=", 2, value);
        value = trimmed(value);
        if (value.size() < 6)
            return false;
        for (const char c : value) {
            if (!std::isdigit(static_cast<unsigned char>(c)))
                return false;
        }
        const int year = leadingNumber(value.substr(0, 2));
        if (year >= 80)
            return false; // the logger writes no dates before 2000
        const platform::DateTime read(2000 + year, leadingNumber(value.substr(2, 2)),
                                      leadingNumber(value.substr(value.size() - 2)));
        if (!read.isValid())
            return false;
        date = read;
        return true;
    }
    return false;
}

bool CMailAccess::MakeAnomalyFileName(std::string& name, const platform::DateTime& date)
{
    name = "anomalie_kwr_#_" + std::to_string(date.year()) + "_" + std::to_string(date.month()) + "_"
           + std::to_string(date.day()) + ".txt";
    return true;
}

bool CMailAccess::GetDateFromFileName(const std::string& name, platform::DateTime& date, int variant)
{
    const std::string stem = name.substr(0, name.find('.'));
    std::string field;
    if (!CKel_Standard1::GetToken(stem, "_", variant == 1 ? 3 : 2, field) || field.size() < 6)
        return true;
    int year = leadingNumber(field.substr(0, 2));
    year += year < 80 ? 2000 : 1900;
    const platform::DateTime read(year, leadingNumber(field.substr(2, 2)), leadingNumber(field.substr(field.size() - 2)));
    if (read.isValid())
        date = read;
    return true;
}

// ---- dial-up ----

int CMailAccess::ConnectionState()
{
    std::vector<std::string> active;
    CWebpane_PARAMETERS record;
    record.pConnectionNames = &active;
    if (Webpane_GetNetConnections(&record) <= 0 || active.empty())
        return 0;
    for (const std::string& name : active) {
        if (name == project().InternetConnectionName)
            return 1;
        if (name == project().PvConnectionName)
            return 2;
    }
    return -1;
}

bool CMailAccess::DialInternet(bool dialogOnly)
{
    CWebpane_PARAMETERS record;
    m_ui.requestCursor(1);
    bool up = false;
    if (dialogOnly || project().SelectDFUeInternet) {
        up = Webpane_StartNetConnection_ByDialog(&record);
    } else {
        record.pszConnectionName = project().InternetConnectionName.c_str();
        up = Webpane_StartNetConnection(&record);
    }
    m_ui.requestCursor(2);
    return up;
}

bool CMailAccess::ProfileFetches()
{
    const std::optional<postfach::MailProfile> profile = postfach::MailProfile::find(project().MailUserProfileName);
    return profile && !trimmed(profile->fetchCommand).empty();
}

bool CMailAccess::DialupCouldHelp()
{
    std::vector<std::string> entries;
    CWebpane_PARAMETERS record;
    record.pConnectionNames = &entries;
    Webpane_GetNetConnectionEntries(&record);
    auto isEntry = [&entries](const std::string& name) {
        return std::find(entries.begin(), entries.end(), name) != entries.end();
    };
    if (isEntry(project().InternetConnectionName))
        return true;
    std::vector<std::string> active;
    record.pConnectionNames = &active;
    Webpane_GetNetConnections(&record);
    return std::any_of(active.begin(), active.end(), isEntry);
}

int CMailAccess::DownloadMails(CPostfach_PARAMETERS& record)
{
    // A fetch may take a minute or two: the wait box and the wait cursor show it for its whole
    // length (a dial before it asks for the normal cursor and gives the wait cursor back).
    auto download = [this, &record] {
        m_ui.showProgress(kFetchText);
        m_ui.requestCursor(2);
        const int result = Postfach_DownloadMails(&record);
        m_ui.hideProgress();
        return result;
    };
    auto hangUpAndRedial = [this, &download] {
        CWebpane_PARAMETERS hangUp;
        Webpane_EndNetConnection(&hangUp);
        bool up = DialInternet(false);
        if (!up && !project().SelectDFUeInternet)
            up = DialInternet(true);
        return up ? download() : -99;
    };

    // A permanent line is always up: the mail is fetched over it, nothing is dialled or hung up.
    // A profile without a fetch command is filled by another program; its store is read as it is.
    if (project().PermanentInternet) {
        record.bForceDownload = 1;
        return ProfileFetches() ? download() : 1;
    }

    const int state = ConnectionState();
    record.bForceDownload = 1;
    switch (state) {
    case 0:
        return DialInternet(false) ? download() : -99;
    case 1:
        return download();
    case 2:
        return hangUpAndRedial();
    default: {
        // Another connection is up. When the fetch fails over it, dialling the internet
        // connection helps only if there is one to dial or a dial-up line to give up; on a home
        // network without either the fetch's own failure is the answer.
        const int result = download();
        if (result > 0 || !DialupCouldHelp())
            return result;
        return hangUpAndRedial();
    }
    }
}
