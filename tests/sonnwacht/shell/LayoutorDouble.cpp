/*
 * Answers Layoutor's C exports by recording each call in one process-wide LayoutorDouble, so tests
 * can read back the call names, the copied parameter records and the chart hand-overs. Open, Close
 * and Show also keep userInterfaceState as a small state machine: -1 means no element list, 0
 * hidden, 1 shown. The remaining exports do nothing and return fixed answers. Tests call reset
 * between cases to start again from the field defaults.
 */
#include "LayoutorDouble.h"

#include "Layoutor.h"

#include <algorithm>

LayoutorDouble& LayoutorDouble::instance()
{
    // A function-local static is built on the first call, and every export below works on this one
    // object.
    static LayoutorDouble theDouble;
    return theDouble;
}

void LayoutorDouble::reset()
{
    *this = LayoutorDouble();
}

int LayoutorDouble::count(const std::string& call) const
{
    // Only exact matches count: after "Open", "Close", "Open", count("Open") is 2, and
    // count("Show") matches neither "Show 0" nor "Show 1".
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

namespace {
LayoutorDouble& d()
{
    return LayoutorDouble::instance();
}
} // namespace

extern "C" {

bool Layoutor_InitGraficManagement(CLayoutor_PARAMETERS* rec)
{
    d().calls.push_back("Init");
    CLayoutor_PARAMETERS::Copy(&d().init, rec);
    return true;
}

bool Layoutor_OpenNewProject(CLayoutor_PARAMETERS* rec)
{
    d().calls.push_back("Open");
    CLayoutor_PARAMETERS::Copy(&d().lastOpen, rec);
    // The state changes only when the open succeeds; a failed open leaves the previous state as it
    // was.
    if (d().openSucceeds)
        d().userInterfaceState = rec->bCreateUserInterface ? 1 : -1;
    return d().openSucceeds;
}

bool Layoutor_CreateUserInterface(CLayoutor_PARAMETERS*)
{
    return false;
}

bool Layoutor_CloseProject()
{
    d().calls.push_back("Close");
    d().userInterfaceState = -1;
    return true;
}

bool Layoutor_DesignUserInterface_Auto(CLayoutor_PARAMETERS*)
{
    return false;
}

bool Layoutor_ShowUserInterface(bool show, int)
{
    d().calls.push_back(show ? "Show 1" : "Show 0");
    // Refused without a change when there is no element list or the state is already the requested
    // one: from state 1, Show(true) gives false, and Show(false) gives state 0 and true.
    if (d().userInterfaceState == -1 || d().userInterfaceState == (show ? 1 : 0))
        return false;
    d().userInterfaceState = show ? 1 : 0;
    return true;
}

int Layoutor_GetUserInterfaceState()
{
    return d().userInterfaceState;
}

bool Layoutor_DoGraficBreak()
{
    return true;
}

bool Layoutor_StartStopMeasure(int, bool start)
{
    // Starting a measurement always fails and stopping one always succeeds.
    return !start;
}

bool Layoutor_SetPlotwerkWindows(int nParameterID, CLayoutor_PARAMETERS* rec)
{
    ChartHandOver handOver;
    handOver.chartNumber = nParameterID;
    handOver.caption = rec->chName.str();
    handOver.radioChoice = rec->nRadioChoice;
    // Without an array the hand-over keeps an empty default StringGrid.
    if (rec->pSafeArray)
        handOver.values = *rec->pSafeArray;
    d().handOvers.push_back(handOver);
    return true;
}

bool Layoutor_InsertPropertiesDataSet(CLayoutor_PARAMETERS*)
{
    return false;
}

bool Layoutor_MoveTabRegister(const char*, const char*, int)
{
    return false;
}

bool Layoutor_SetSystemCursor(CLayoutor_PARAMETERS* rec)
{
    // The cursor type goes into the call name, for example "Cursor 1", yet the call still reports
    // failure.
    d().calls.push_back("Cursor " + std::to_string(rec->nCursorType));
    return false;
}

} // extern "C"
