#pragma once
// Builds a demo project the way the program creates one: the shipped templates copied into
// the data folder's "Programm" folder, the project folder laid out from them, the project file
// written from a record, and the 40 days of the test-data generator (23 inverters, 900 s,
// 1 December 2005 to 9 January 2006) entered day by day as the mail job enters them.

#include "platform/DateTime.h"

#include <string>

class CProjectParameters;

class DemoProject {
public:
    static constexpr const char* Name = "Demo";

    // The record of the demo project: 23 inverters "1" to "23", 900 s, one chart page,
    // 5 kWp, 0.5 per kWh, first day 1 December 2005.
    static CProjectParameters Record();

    // Copies templates/Programm of the source tree into "<dataFolder>/Programm".
    static bool CopyTemplates(const std::string& dataFolder);
    // Creates the project of the record below "<dataFolder>/Projekte" from the templates and
    // returns the path of its project file; empty on failure. SonnwachtContext's data folder
    // becomes dataFolder; its project record is left at the defaults afterwards.
    static std::string Create(const std::string& dataFolder, const CProjectParameters& record);
    // Create, then the generator's 40 days entered into the project.
    static std::string CreateWithData(const std::string& dataFolder);

    // The source tree's shipped files.
    static std::string TemplateFolder();
    static std::string ProgramPagesFolder();
};
