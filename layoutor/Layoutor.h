#pragma once
// Layoutor, the user-interface manager: the thirteen exports through which the host program
// reaches it. Every export may be called from the host's GUI thread or from its one worker
// thread; the work runs on the GUI thread and the call blocks until it is done, so records on
// the caller's stack stay valid. Results are one byte (true / false).
//
// Order of use: Layoutor_InitGraficManagement once (host frame, view, application name), then
// any number of Layoutor_OpenNewProject / Layoutor_CloseProject; the other exports in between.

#include "CLayoutor_PARAMETERS.h"

extern "C" {

bool Layoutor_InitGraficManagement(CLayoutor_PARAMETERS* rec);
bool Layoutor_OpenNewProject(CLayoutor_PARAMETERS* rec);
// The record is not read.
bool Layoutor_CreateUserInterface(CLayoutor_PARAMETERS* rec);
bool Layoutor_CloseProject();
bool Layoutor_DesignUserInterface_Auto(CLayoutor_PARAMETERS* rec);
// The int is not read.
bool Layoutor_ShowUserInterface(bool show, int unused);
// -1 without element list, 0 when the first element's window is gone or hidden, 1 when visible.
int Layoutor_GetUserInterfaceState();
bool Layoutor_DoGraficBreak();
// The int is not read.
bool Layoutor_StartStopMeasure(int unused, bool start);
bool Layoutor_SetPlotwerkWindows(int nParameterID, CLayoutor_PARAMETERS* rec);
bool Layoutor_InsertPropertiesDataSet(CLayoutor_PARAMETERS* rec);
// The int is not read.
bool Layoutor_MoveTabRegister(const char* chID_TabToMove, const char* chID_TabNewPosition, int unused);
bool Layoutor_SetSystemCursor(CLayoutor_PARAMETERS* rec);

} // extern "C"
