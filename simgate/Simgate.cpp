#include "Simgate.h"

// Until the model-server client is built, no start-up can run: every call reports failure and
// nothing is sent.

int Simgate_InitMdiServer(CLayoutor_PARAMETERS*, SimgateRows*, SimgateRows*, SimgateRows*)
{
    return 0;
}

bool Simgate_ReadOutput(int, SimgateRows*) { return false; }
bool Simgate_ReadInput(int, SimgateRows*) { return false; }
bool Simgate_SetInput(int, SimgateRows*) { return false; }
bool Simgate_ResetMdiServer(int) { return false; }
