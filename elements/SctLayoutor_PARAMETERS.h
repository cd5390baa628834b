#pragma once
// The plain twin of CLayoutor_PARAMETERS: the created element window first, then the same
// fields without the two string arrays (the chart fields in the twin's own order). It is the
// entry of Layoutor's element list, of the measurement lists and of the rows exchanged with
// Simgate. Its constructor sets the same "unchanged" defaults as the record, pElementWnd null.
// Copying a plain record copies every field.
//
// Usage: #include "SctLayoutor_PARAMETERS.h"; std::vector<SctLayoutor_PARAMETERS> rows;

#include "LayoutorRecordFields.h"

struct SctLayoutor_PARAMETERS {
    platform::WindowHandle pElementWnd;
    LAYOUTOR_RECORD_HEAD_FIELDS(LAYOUTOR_DECLARE_FIELD)
    LAYOUTOR_SCT_TAIL_FIELDS(LAYOUTOR_DECLARE_FIELD)
};
