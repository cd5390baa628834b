#pragma once
// Pickwerk: the date dialogs "Kalender" and "Datum und Uhrzeit" behind two exports, and the
// parameter record of one date and time.
//
// Each export builds its modal dialog without a parent on the GUI thread (a worker waits),
// runs it until the user closes it with OK, Escape or the close box, destroys it and returns
// true. The chosen date is not handed back. Without a QApplication no dialog can exist: the
// exports then return false.

#include "CPickwerk_PARAMETERS.h"

#define PICKWERK_EXPORT __attribute__((visibility("default")))

extern "C" {

PICKWERK_EXPORT bool Pickwerk_Kalender1_GetDate();
PICKWERK_EXPORT bool Pickwerk_DateTime1_GetDateTime();

} // extern "C"
