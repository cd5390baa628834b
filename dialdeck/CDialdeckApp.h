#pragma once
// The application object of the panel library: its window list of panels (room for 50 at
// start) and its application name.

#include "CElementWindowFamily.h"

class CDialdeckDlg;

class CDialdeckApp : public CElementWindowFamily {
public:
    CDialdeckApp();

    // A listed, living panel; nullptr otherwise.
    CDialdeckDlg* FindPanel(platform::WindowHandle window) const;
};

// The library's one application object, made when the library is loaded.
CDialdeckApp& theDialdeckApp();
