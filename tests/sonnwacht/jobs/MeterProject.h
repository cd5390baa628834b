#pragma once
// A project of two inverters at 900 s with the logger day files of 1 to 14 June 2007 (Today 15
// June 2007 at noon), whose last row of every day carries no energy, the yield files the
// recalculation writes for them and a project file "Testanlage.xmk".

#include "DataTestProject.h"

#include "platform/DateTime.h"

#include <string>

class MeterProject : public DataTestProject {
public:
    MeterProject();

    static const platform::DateTime First;
    static const platform::DateTime Today;

    // Writes the logger file of a day: 40 rows from 08:00, inverter j+1 with 10·(j+1) Wh per
    // row but nothing in the last row.
    void writeLoggerDay(const platform::DateTime& day) const;
    std::string projectFile() const;
};
