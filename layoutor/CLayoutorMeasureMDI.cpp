// The measurement lists, the timers and the value exchange of one rate class.
#include "CLayoutorMeasureMDI.h"

#include "CLayoutorApp.h"
#include "CLayoutor_PARAMETERS.h"
#include "Dialdeck.h"
#include "Simgate.h"
#include "platform/MessageMap.h"
#include "platform/WindowMessage.h"
#include "platform/WindowTimers.h"

#include <algorithm>

using platform::WindowHandle;

namespace {

const char* const kDataConnectionError = "Fehler Datenverbindung!";
const char* const kStartValueError = "Fehler beim Setzen der Startwerte im Modell!";

// Each rate is also its class's timer period in ms. For example, an Abtastrate of 100 is class 2,
// with IDT_MEASURE_100MS and a period of 100.
constexpr int kRates[CLayoutorMeasureMDI::kClassCount] = {1, 10, 100, 1000};
constexpr std::uintptr_t kTimers[CLayoutorMeasureMDI::kClassCount] = {
    CLayoutorMeasureMDI::IDT_MEASURE_1MS, CLayoutorMeasureMDI::IDT_MEASURE_10MS,
    CLayoutorMeasureMDI::IDT_MEASURE_100MS, CLayoutorMeasureMDI::IDT_MEASURE_1000MS};

// Display entries are read as model outputs; every other entry is read as an input and polled for
// user changes.
bool isDisplay(const SctLayoutor_PARAMETERS& entry)
{
    return entry.chParameterart.view() == "Anzeige";
}

// Only entries that Simgate bound to a signal are exchanged with the model.
bool isBound(const SctLayoutor_PARAMETERS& entry)
{
    return entry.nParameterID > 0 && entry.nSignalID >= 1;
}

} // namespace

CLayoutorMeasureMDI::CLayoutorMeasureMDI()
{
    setObjectName(QStringLiteral("CLayoutorMeasureMDI"));
    m_handle = WindowHandle::of(this);
    for (auto& list : m_MeasureLists)
        list.reserve(kInitialCapacity);
    m_DataQueue.reserve(kInitialCapacity);
    auto* map = new platform::MessageMap(this);
    map->on(platform::WM_TIMER, [this](platform::WParam w, platform::LParam) {
        OnTimer(static_cast<std::uintptr_t>(w));
    });
}

// Only exact rates match. An Abtastrate of 50 gives -1, and such an entry is never measured.
int CLayoutorMeasureMDI::ClassOfRate(int nAbtastrate)
{
    for (int c = 0; c < kClassCount; ++c) {
        if (kRates[c] == nAbtastrate)
            return c;
    }
    return -1;
}

// No range check: callers pass 0 to kClassCount - 1.
std::uintptr_t CLayoutorMeasureMDI::TimerOfClass(int classIndex)
{
    return kTimers[classIndex];
}

int CLayoutorMeasureMDI::PeriodOfClass(int classIndex)
{
    return kRates[classIndex];
}

bool CLayoutorMeasureMDI::ResetMdiServer()
{
    return Simgate_ResetMdiServer(0);
}

// Starting while measuring is refused. Starting arms the timers of all classes, even empty ones;
// the 1000 ms housekeeping later stops the empty faster ones. Stopping always succeeds.
bool CLayoutorMeasureMDI::StartStopMeasure(bool start)
{
    if (start) {
        if (m_bMeasuring)
            return false;
        m_bMeasuring = true;
        for (int c = 0; c < kClassCount; ++c)
            platform::WindowTimers::set(m_handle, TimerOfClass(c), PeriodOfClass(c));
        m_bTimerRunning.fill(true);
        return true;
    }
    m_bMeasuring = false;
    for (int c = 0; c < kClassCount; ++c)
        platform::WindowTimers::kill(m_handle, TimerOfClass(c));
    m_bTimerRunning.fill(false);
    return true;
}

bool CLayoutorMeasureMDI::IsParameterQueued(int nParameterID) const
{
    return std::any_of(m_DataQueue.begin(), m_DataQueue.end(),
                       [nParameterID](const SctLayoutor_PARAMETERS& e) { return e.nParameterID == nParameterID; });
}

// An entry joins only if it is on this page, bound, queued in the DataQueue, has a known rate and
// is not yet in its list by Objekt-ID. An empty page adds nothing. A full list of 120 grows its
// room to 140.
bool CLayoutorMeasureMDI::AddBoardParameters(WindowHandle page)
{
    for (const SctLayoutor_PARAMETERS& entry : CLayoutorApp::instance().ElementList()) {
        if (!page || entry.pParent != page || !isBound(entry) || !IsParameterQueued(entry.nParameterID))
            continue;
        const int c = ClassOfRate(entry.nAbtastrate);
        if (c < 0)
            continue;
        auto& list = m_MeasureLists[ListIndex(c, isDisplay(entry))];
        const bool listed = std::any_of(list.begin(), list.end(), [&entry](const SctLayoutor_PARAMETERS& e) {
            return e.chObjektID.view() == entry.chObjektID.view();
        });
        if (listed)
            continue;
        if (list.size() == list.capacity())
            list.reserve(list.capacity() + kCapacityStep);
        list.push_back(entry);
    }
    return true;
}

// An empty page matches nothing, since entries are listed only under a non-empty page.
bool CLayoutorMeasureMDI::RemoveBoardParameters(WindowHandle page)
{
    for (auto& list : m_MeasureLists)
        std::erase_if(list, [page](const SctLayoutor_PARAMETERS& e) { return e.pParent == page; });
    return true;
}

void CLayoutorMeasureMDI::ClearMeasureLists()
{
    for (auto& list : m_MeasureLists)
        list.clear();
    m_DataQueue.clear();
    // Also forgets the earlier measuring, so a pending restart tick won't resume.
    m_bWasMeasuring = false;
}

// Every bound input of the DataQueue gets its start value; the input with Parameter-ID 1 is
// written last and only when its start value is not 0.
bool CLayoutorMeasureMDI::SetStartValues()
{
    SimgateRows startList;
    SimgateRows idOneList;
    for (const SctLayoutor_PARAMETERS& entry : m_DataQueue) {
        if (!isBound(entry))
            continue;
        if (entry.nParameterID == 1)
            idOneList.push_back(entry);
        else if (entry.chParameterart.view() == "Eingabe")
            startList.push_back(entry);
    }
    bool ok = true;
    if (!startList.empty())
        ok = Simgate_SetInput(0, &startList);
    if (ok && !idOneList.empty() && idOneList.front().dValue != 0.0)
        ok = Simgate_SetInput(0, &idOneList);
    if (!ok) {
        CLayoutorApp::instance().ShowMessage(kStartValueError);
        return false;
    }
    return true;
}

// The 1000 ms tick runs its own cycle first and then the housekeeping.
void CLayoutorMeasureMDI::OnTimer(std::uintptr_t id)
{
    for (int c = 0; c < kClassCount; ++c) {
        if (id == TimerOfClass(c))
            MeasureCycle(c);
    }
    // A cycle that failed has stopped measuring: its timers stay off.
    if (id == IDT_MEASURE_1000MS && m_bMeasuring)
        housekeepFasterTimers();
}

// A faster class without entries has no running timer; a class that got entries gets its
// timer back.
void CLayoutorMeasureMDI::housekeepFasterTimers()
{
    // The 1000 ms class is left out: its timer drives this housekeeping.
    for (int c = 0; c < kClassCount - 1; ++c) {
        const bool empty = m_MeasureLists[ListIndex(c, false)].empty() && m_MeasureLists[ListIndex(c, true)].empty();
        if (m_bTimerRunning[c] && empty) {
            platform::WindowTimers::kill(m_handle, TimerOfClass(c));
            m_bTimerRunning[c] = false;
        } else if (!m_bTimerRunning[c] && !empty) {
            platform::WindowTimers::set(m_handle, TimerOfClass(c), PeriodOfClass(c));
            m_bTimerRunning[c] = true;
        }
    }
}

void CLayoutorMeasureMDI::showPanelValues(const SimgateRows& rows)
{
    CLayoutor_PARAMETERS record;
    // One record is reused; only value and time are set for each row.
    for (const SctLayoutor_PARAMETERS& row : rows) {
        record.dValue = row.dValue;
        record.dTime = row.dTime;
        Dialdeck_UpdateValue(row.pElementWnd, &record);
    }
}

// Measuring stops before the box: the box lets further messages through.
void CLayoutorMeasureMDI::failDataConnection()
{
    StartStopMeasure(false);
    CLayoutorApp::instance().ShowMessage(kDataConnectionError);
}

// The lists are copied first: a message box of this cycle lets board changes through, which
// change the lists.
void CLayoutorMeasureMDI::MeasureCycle(int classIndex)
{
    // Displays are read from the model outputs and inputs from the model inputs. Then the panels
    // are polled.
    SimgateRows displays = m_MeasureLists[ListIndex(classIndex, true)];
    if (!Simgate_ReadOutput(0, &displays))
        failDataConnection();
    showPanelValues(displays);

    SimgateRows inputs = m_MeasureLists[ListIndex(classIndex, false)];
    if (!Simgate_ReadInput(0, &inputs))
        failDataConnection();
    showPanelValues(inputs);

    // One value a user changed per cycle: the first in list order.
    const SimgateRows polled = m_MeasureLists[ListIndex(classIndex, false)];
    SimgateRows changed;
    CLayoutor_PARAMETERS record;
    for (const SctLayoutor_PARAMETERS& entry : polled) {
        double value = 0.0;
        record.pdValue = &value;
        // A return of 1 counts as a changed value. With A, B and C listed and B and C changed,
        // only B is sent in this cycle.
        if (Dialdeck_GetValue(entry.pElementWnd, &record) == 1) {
            SctLayoutor_PARAMETERS row = entry;
            row.dValue = value;
            changed.push_back(row);
            break;
        }
    }
    // The record must not keep a pointer to the loop's local value.
    record.pdValue = nullptr;
    if (!changed.empty() && !Simgate_SetInput(0, &changed))
        failDataConnection();
}
