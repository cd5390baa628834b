#pragma once
// The application object of the chart library: its window list of charts (room for 50 at
// start) and its application name.

#include "CElementWindowFamily.h"

class CPlotwerkApp : public CElementWindowFamily {
public:
    CPlotwerkApp();
};

// The library's one application object, made when the library is loaded.
CPlotwerkApp& thePlotwerkApp();
