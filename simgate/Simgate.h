#pragma once
// Simgate, the model-server client: the five exports through which Layoutor starts a project's
// models on the model server, binds their signals to the project's parameters, exchanges values
// and resets the server. The row lists belong to the caller; Simgate grows and fills them.

#include "CLayoutor_PARAMETERS.h"

#include <vector>

using SimgateRows = std::vector<SctLayoutor_PARAMETERS>;

extern "C" {

// Status: 1 bound, 2 new or old rows, 3 a kind corrected, 4 both; 0 nothing to bind; below 0 an
// error whose message was shown (-5: a start-up ran already and no reset followed).
int Simgate_InitMdiServer(CLayoutor_PARAMETERS* rec, SimgateRows* rows, SimgateRows* newRows,
                          SimgateRows* oldRows);
// The int arguments are not read.
bool Simgate_ReadOutput(int unused, SimgateRows* rows);
bool Simgate_ReadInput(int unused, SimgateRows* rows);
bool Simgate_SetInput(int unused, SimgateRows* rows);
// False when no start-up ran since the last reset; nothing is sent then.
bool Simgate_ResetMdiServer(int unused);

} // extern "C"
