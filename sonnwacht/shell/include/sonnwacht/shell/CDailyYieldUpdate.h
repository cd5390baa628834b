#pragma once
// "Aktueller Tagesertrag": today's yield of every inverter from the logger's status page.
// Runs on the GUI thread in two halves: StartUpdate dials the logger's connection and queues
// the page load on the hidden data browser; when the browser reports the page (the view's
// WM_WEBPANE_PAGE_READY, code PAGEMSG_DAYVALUES), ReadDayValues reads the values while the
// browser's queue is halted, enters them as Today's day yields and shows a summary.
//
// From StartUpdate until the values are entered, the load fails or the download box is
// cancelled, the update holds the job runner (JobStatus::holdBusy): it counts as the running
// job, the job commands, this command and the recent files are disabled, and no worker job
// starts, so none writes the yield files meanwhile.

#include "platform/DateTime.h"
#include "platform/WindowHandle.h"

#include <functional>
#include <string>

class CErtragValues;

class CDailyYieldUpdate {
public:
    // nMessageCode of the page-ready message and nErrorCode of a failed logger-page load.
    static constexpr int PAGEMSG_DAYVALUES = 1;
    static constexpr int NAVERR_LOGGERPAGE = 2;
    // Texts read per inverter before the page counts as unreadable.
    static constexpr int MaxTextDistance = 800;

    virtual ~CDailyYieldUpdate() = default;

    void StartUpdate();
    // frame: the data browser, halted at the page-ready message. True when the day was entered.
    bool ReadDayValues(platform::WindowHandle frame);
    // The summary box of the day's yields. Always true.
    bool ShowDaySummary(const platform::DateTime& date);
    // The summary text ("." already ",").
    static std::string DaySummaryText(const platform::DateTime& date);

    // The logger's connection: none up dials PvConnectionName (or the phonebook dialog with
    // SelectDFUeSonnlog); the internet connection up is hung up first; the logger's or
    // another connection up is taken as present. False when dialling failed.
    static bool ConnectLogger();

    // The reading rule of the status page: texts(address, distance) is the trimmed text at
    // that distance after the address (empty when none). Values in Wh into values.DayValues;
    // false when an inverter's value is not found within MaxTextDistance texts, or when it is
    // no day's energy the plant can have produced: not finite ("1e999", "NaN"), negative, or
    // above Leistung_PV_kWp for 24 hours (no such bound while Leistung_PV_kWp is 0).
    using TextSource = std::function<std::string(const std::string& address, int distance)>;
    static bool ReadValues(const TextSource& texts, CErtragValues& values);

    // The update between StartUpdate and its end; EndUpdate also serves the error roads.
    bool Running() const { return m_running; }
    void EndUpdate();

private:
    // False when a job runs already.
    bool BeginUpdate();
    bool m_running = false;
};
