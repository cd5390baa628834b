#pragma once
// One block of a chart object: the record handed to the chart windows with its two value
// arrays. The kept array holds what BuildData made; the working array is a fresh copy of it
// before every hand-over, because a chart window writes its x labels into the array it gets.

#include "CLayoutor_PARAMETERS.h"

struct ChartBlock {
    CLayoutor_PARAMETERS rec;
    layoutor::StringGrid working;
    layoutor::StringGrid kept;

    // The new content of both arrays.
    void store(layoutor::StringGrid grid)
    {
        kept = std::move(grid);
        working = kept;
    }
    // working := kept; the record points to it. The record to hand over.
    CLayoutor_PARAMETERS* prepareHandOver()
    {
        working = kept;
        rec.pSafeArray = &working;
        return &rec;
    }
};

// The kWh and the money block of one chart page.
struct ChartPage {
    ChartBlock kwh;
    ChartBlock money;

    // 1 kWh, 2 money.
    ChartBlock& block(int mode) { return mode == 2 ? money : kwh; }
};
