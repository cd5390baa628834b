#pragma once
// A shown host window with room for panels, and records for knob and button panels.

#include "CDialdeckApp.h"
#include "CDialdeckDlg.h"
#include "Dialdeck.h"

#include <QObject>
#include <QWidget>

#include <gtest/gtest.h>

class PanelFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.resize(600, 400);
        host.show();
    }
    void TearDown() override { Dialdeck_DestroyAllWindows(0); }

    platform::WindowHandle hostHandle() const { return platform::WindowHandle::of(&host); }

    // A panel record filling the whole host: kind 1 knob or 2 button, "Eingabe" or "Anzeige".
    CLayoutor_PARAMETERS record(int kind, const char* art, int mode = 0, double minimum = 0,
                                double maximum = 200) const
    {
        CLayoutor_PARAMETERS rec;
        rec.pOwnerWnd = platform::WindowHandle::of(&owner);
        rec.pszAppName = "Sonnwacht";
        rec.nParameterID = 17;
        rec.nDarstellung = kind;
        rec.chParameterart = art;
        rec.nWertNormiert = mode;
        rec.dWertebereichMin = minimum;
        rec.dWertebereichMax = maximum;
        rec.chKurzbezeichnung = "Leistung";
        rec.chAngezeigteEinheit = "kW";
        rec.nKommastellen = 2;
        rec.nArrangement = 1;
        rec.nGraficElementNo = 1;
        rec.nVisible = 1;
        return rec;
    }

    // Creates the panel and completes the build, so that it is shown.
    CDialdeckDlg* create(CLayoutor_PARAMETERS rec)
    {
        const platform::WindowHandle handle = Dialdeck_CreateWindow(hostHandle(), &rec);
        Dialdeck_SetInitComplete();
        return theDialdeckApp().FindPanel(handle);
    }

    QWidget host;
    QObject owner;
};
