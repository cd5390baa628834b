#include "sonnwacht/shell/CDailyYieldUpdate.h"

#include "sonnwacht/shell/CMainFrame.h"
#include "sonnwacht/shell/CSonnwachtApp.h"
#include "sonnwacht/shell/CSonnwachtView.h"
#include "sonnwacht/shell/JobStatus.h"

#include "sonnwacht/data/CErtragFile.h"
#include "sonnwacht/data/CErtragValues.h"
#include "sonnwacht/data/CProjectParameters.h"
#include "sonnwacht/data/CResultDataFile.h"
#include "sonnwacht/data/SonnwachtContext.h"

#include "CMailAccess.h"
#include "JournaledDayEntry.h"
#include "Layoutor.h"
#include "ProjectJournal.h"
#include "Webpane.h"
#include "platform/MessageService.h"
#include "platform/Numbers.h"

#include <QApplication>
#include <QCursor>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

CProjectParameters& project() { return SonnwachtContext::project(); }

std::string trimmed(const char* text)
{
    if (text == nullptr)
        return std::string();
    std::string s(text);
    const auto first = s.find_first_not_of(" \t\r\n\xa0");
    if (first == std::string::npos)
        return std::string();
    const auto last = s.find_last_not_of(" \t\r\n\xa0");
    return s.substr(first, last - first + 1);
}

bool dialLogger(bool dialogOnly)
{
    CWebpane_PARAMETERS record;
    if (dialogOnly || project().SelectDFUeSonnlog)
        return Webpane_StartNetConnection_ByDialog(&record);
    record.pszConnectionName = project().PvConnectionName.c_str();
    return Webpane_StartNetConnection(&record);
}

// A day's energy read from the page, in Wh: a number the plant can have produced today, that is
// finite, not negative and at most its peak power for 24 hours (no bound while none is set).
// Read as the C library reads a number (a unit after it is left), but a text in which no digit
// could be read gives no value, rather than 0.
bool readDayValue(const std::string& text, double& value)
{
    if (!platform::Numbers::readDouble(text, value) || !std::isfinite(value) || value < 0)
        return false;
    // "-0" is entered as 0, not written "-0.000".
    if (value == 0)
        value = 0;
    const double kWp = project().Leistung_PV_kWp;
    return !(kWp > 0) || value <= kWp * 24.0 * 1000.0;
}

std::string formatted(const char* format, double value)
{
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

void updateCommands()
{
    if (CSonnwachtApp* app = CSonnwachtApp::instance(); app && app->MainFrame)
        app->MainFrame->UpdateCommandStates();
}

} // namespace

bool CDailyYieldUpdate::ConnectLogger()
{
    switch (CMailAccess::ConnectionState()) {
    case 0:
        return dialLogger(false);
    case 1: {
        CWebpane_PARAMETERS hangUp;
        Webpane_EndNetConnection(&hangUp);
        if (project().SelectDFUeSonnlog)
            return dialLogger(true);
        return dialLogger(false) || dialLogger(true);
    }
    default:
        return true;
    }
}

bool CDailyYieldUpdate::BeginUpdate()
{
    if (!JobStatus::holdBusy())
        return false;
    m_running = true;
    updateCommands();
    return true;
}

void CDailyYieldUpdate::EndUpdate()
{
    if (!m_running)
        return;
    m_running = false;
    JobStatus::releaseBusy();
    updateCommands();
}

void CDailyYieldUpdate::StartUpdate()
{
    CSonnwachtApp* app = CSonnwachtApp::instance();
    if (app == nullptr || m_running || JobStatus::isBusy())
        return;
    Layoutor_ShowUserInterface(false, 0);
    if (!ConnectLogger()) {
        Layoutor_ShowUserInterface(true, 0);
        return;
    }
    // A job may have started while the connection was dialled: then it runs, not the update.
    if (!BeginUpdate()) {
        Layoutor_ShowUserInterface(true, 0);
        return;
    }
    const platform::WindowHandle frame = app->DataBrowser;
    const platform::WindowHandle view = app->View ? app->View->Handle() : platform::WindowHandle();

    CWebpane_PARAMETERS record;
    record.pszTitle = CSonnwachtApp::AppName;
    record.pszBoxText1 = "Tagesertrag wird aktualisiert.";
    record.pszBoxText2 = "Bitte warten...";
    Webpane_ShowDownloadBox(frame, &record);

    std::strncpy(record.chURL, project().SonnlogURL.c_str(), sizeof record.chURL - 1);
    record.chURL[sizeof record.chURL - 1] = '\0';
    record.pParentWnd = view;
    record.nErrorCode = NAVERR_LOGGERPAGE;
    Webpane_GoTo(frame, &record);

    record.pParentWnd = view;
    record.nMessageCode = PAGEMSG_DAYVALUES;
    Webpane_SendMessageToParent(frame, &record);
}

bool CDailyYieldUpdate::ReadValues(const TextSource& texts, CErtragValues& values)
{
    const int count = project().WrNumber;
    std::string previous;
    std::string beforePrevious;
    for (int d = 1; d <= count; ++d) {
        const std::string& address = project().WrAddresses[std::size_t(d - 1)];
        bool found = false;
        for (int distance = 0; !found; ++distance) {
            if (distance > MaxTextDistance)
                return false;
            const std::string text = texts(address, distance);
            if (d == count) {
                if (text.empty()) {
                    if (!readDayValue(previous, values.DayValues[std::size_t(d - 1)]))
                        return false;
                    found = true;
                } else {
                    previous = text;
                }
            } else if (text == project().WrAddresses[std::size_t(d)]) {
                if (!readDayValue(beforePrevious, values.DayValues[std::size_t(d - 1)]))
                    return false;
                found = true;
            } else {
                beforePrevious = previous;
                previous = text;
            }
        }
    }
    return true;
}

bool CDailyYieldUpdate::ReadDayValues(platform::WindowHandle frame)
{
    CErtragValues values;
    CWebpane_PARAMETERS record;
    record.nSearchMode = 2;
    record.nOccurrence = 1;
    const bool read = ReadValues(
        [&](const std::string& address, int distance) {
            record.pszSearchText = address.c_str();
            record.nIndex = distance;
            return trimmed(Webpane_GetText(frame, &record));
        },
        values);
    CWebpane_PARAMETERS release;
    Webpane_CloseDownloadBox(frame, &release);
    Webpane_Continue(frame, &release);
    CSonnwachtApp* app = CSonnwachtApp::instance();
    // The user sees the logger's page as it is read now in the view, also when its values could
    // not be read: the page, or why it could not be read ("Die Seite konnte nicht gelesen
    // werden: ..."), never an earlier page. The user interface stays hidden.
    if (app && app->View)
        app->View->ShowLoggerPage(project().SonnlogURL);
    if (!read) {
        EndUpdate();
        platform::messageBox("Fehler beim Auslesen der Tageswerte!");
        return false;
    }

    // A page read after midnight belongs to the new day.
    SonnwachtContext::takeToday();
    const platform::DateTime today = SonnwachtContext::today();
    // As before every job: a batch that a kill or a failed write left waiting is finished first,
    // and while it cannot be, nothing is entered (the recovery has said why).
    if (!ProjectJournal::Recover()) {
        EndUpdate();
        return false;
    }
    JournaledDayEntry::Failure failure;
    const bool entered = JournaledDayEntry::Enter(today, &values, {}, {}, {}, &failure);
    EndUpdate();
    if (!entered) {
        const std::string why = JournaledDayEntry::FailureText(failure);
        platform::messageBox("Fehler!\n\nErtrag-Dateien konnten nicht korrekt aktualisiert werden."
                             + (why.empty() ? std::string() : "\n\n" + why));
        return false;
    }
    if (app && app->DailyMode) {
        if (app->ShutdownAfterUpdate) {
            app->ShutdownWindows();
        } else if (app->DailyUpdate) {
            app->NextUpdateTime = app->NextUpdateTime.addDays(1);
            if (app->View)
                app->View->StartDailyMode();
        } else {
            app->DailyMode = false;
        }
    }
    if (!app || !app->DailyMode)
        ShowDaySummary(today);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (app)
        app->RefreshCharts(true);
    QApplication::restoreOverrideCursor();
    return true;
}

std::string CDailyYieldUpdate::DaySummaryText(const platform::DateTime& date)
{
    CErtragValues day;
    CErtragFile::Read(date, &day);
    CErtragValues result;
    CResultDataFile::Read(&result);
    const double price = project().Verguetung;
    const double dayKWh = day.ThirdTotal / 1000.0;
    const double monthKWh = day.MonthTotal / 1000.0;
    const double yearKWh = day.YearTotal / 1000.0;
    const double allKWh = result.ThirdTotal / 1000.0;

    std::string text = "Tagesertrag:\n\n";
    for (int i = 0; i < project().WrNumber; ++i) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, ":\t%.2f Wh\n", day.DayValues[std::size_t(i)]);
        text += "Wechselrichter " + project().WrAddresses[std::size_t(i)] + buffer;
    }
    text += formatted("\nGesamtertrag heute:\t\t%.2f KWh\n", dayKWh);
    text += formatted("Gesamterlös heute:\t\t\t%.2f Euro\t\n", dayKWh * price);
    text += formatted("\nGesamtertrag aktueller Monat:\t%.2f KWh\n", monthKWh);
    text += formatted("Gesamterlös aktueller Monat:\t\t%.2f Euro\t\n", monthKWh * price);
    text += formatted("\nGesamtertrag aktuelles Jahr:\t\t%.2f KWh\n", yearKWh);
    text += formatted("Gesamterlös aktuelles Jahr:\t\t%.2f Euro\t\n", yearKWh * price);
    text += formatted("\nGesamtertrag:\t\t\t%.2f KWh\n", allKWh);
    text += formatted("Gesamterlös:\t\t\t%.2f Euro\t\n", allKWh * price);
    for (char& c : text) {
        if (c == '.')
            c = ',';
    }
    return text;
}

bool CDailyYieldUpdate::ShowDaySummary(const platform::DateTime& date)
{
    platform::messageBox(DaySummaryText(date));
    return true;
}
