/*
 * Forwards each of the five C exports to the single CSimgateApp instance. The int arguments are
 * dropped here, and every result goes back to the caller unchanged.
 */
#include "Simgate.h"

#include "CSimgateApp.h"

int Simgate_InitMdiServer(CLayoutor_PARAMETERS* rec, SimgateRows* rows, SimgateRows* newRows,
                          SimgateRows* oldRows)
{
    return CSimgateApp::Instance().InitMdiServer(rec, rows, newRows, oldRows);
}

bool Simgate_ReadOutput(int, SimgateRows* rows)
{
    return CSimgateApp::Instance().ReadOutput(rows);
}

bool Simgate_ReadInput(int, SimgateRows* rows)
{
    return CSimgateApp::Instance().ReadInput(rows);
}

bool Simgate_SetInput(int, SimgateRows* rows)
{
    return CSimgateApp::Instance().SetInput(rows);
}

bool Simgate_ResetMdiServer(int)
{
    return CSimgateApp::Instance().ResetMdiServer();
}
