#pragma once
// The user-interface parameter record: the one record through which the host, Layoutor and
// the element libraries (Tafelix, Plotwerk, Dialdeck) and Simgate talk. Every field starts at
// its "unchanged" default (see LayoutorRecordFields.h); a receiver applying a record skips every
// field still at its default, so a caller sets only what it wants changed.
//
// Usage (include dir: elements, library target: elements):
//   #include "CLayoutor_PARAMETERS.h"
//   CLayoutor_PARAMETERS rec;                  // all "unchanged"
//   rec.pOwnerWnd = platform::WindowHandle::of(mainWnd);
//   rec.chName = "Seite 1";                    // fixed-width text, truncated and terminated
//   rec.nArrangement = 6; rec.nGraficElementNo = 5;
//   CLayoutor_PARAMETERS::Copy(&myCopy, &rec);  // or rec.Copy(&myCopy, &rec)
//   SctLayoutor_PARAMETERS row; CLayoutor_PARAMETERS::CopyCParamsToSctParams(&row, &rec);
// Window fields hold platform::WindowHandle; pSafeArray points to a caller-owned
// layoutor::StringGrid; pdValue to a caller-owned double; pszAppName to caller-owned text.

#include "LayoutorRecordFields.h"

#include <string>
#include <vector>

struct SctLayoutor_PARAMETERS;

class CLayoutor_PARAMETERS {
public:
    CLayoutor_PARAMETERS() = default;

    LAYOUTOR_RECORD_HEAD_FIELDS(LAYOUTOR_DECLARE_FIELD)
    std::vector<std::string> arrValues;
    LAYOUTOR_FIELD_nChartOption(LAYOUTOR_DECLARE_FIELD)
    std::vector<std::string> arrLabels;
    LAYOUTOR_RECORD_TAIL_FIELDS(LAYOUTOR_DECLARE_FIELD)

    // Copies every field of src into dst: texts, numbers and flags by value; pointers as
    // pointers (the app name, the grid and the value target are shared); each string array
    // replaced by src's strings in order. Copying a record onto itself leaves it intact.
    // Null pointers do nothing.
    static void Copy(CLayoutor_PARAMETERS* dst, const CLayoutor_PARAMETERS* src);
    // dst.pElementWnd becomes null, every other field from src; the string arrays stay behind.
    static void CopyCParamsToSctParams(SctLayoutor_PARAMETERS* dst, const CLayoutor_PARAMETERS* src);
    // The reverse: pElementWnd is dropped and dst's string arrays are left as they are.
    static void CopySctParamsToCParams(CLayoutor_PARAMETERS* dst, const SctLayoutor_PARAMETERS* src);
};

#include "SctLayoutor_PARAMETERS.h"
