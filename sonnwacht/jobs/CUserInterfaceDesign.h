#pragma once
// The automatic layout of the yield display for a project whose inverters need more than one
// chart page: resets the project's user-interface files from the templates, adds one
// data-properties row per chart page and quantity, lets Layoutor design the user interface
// (one element per register page) and moves the eight boards of the day values into the
// register "Tageswerte". The body of job 5; the shell reopens the project afterwards.
//
// Runs on the worker thread: Layoutor's exports do their work and come back, the progress
// window and messages go through JobUi. Holds no data of its own.
//
// Usage:
//   CUserInterfaceDesign design(ui, app.DataFolder, project.ProjectPath);
//   design.DesignUserInterface(project.ChartCount);

#include <string>

class JobUi;

class CUserInterfaceDesign {
public:
    // dataFolder holds "Programm" with the templates; projectPath is the project's own folder.
    CUserInterfaceDesign(JobUi& ui, std::string dataFolder, std::string projectPath);

    // The whole layout; false at the first step that fails (the progress window is hidden).
    bool DesignUserInterface(int chartCount);
    // Adds or replaces the rows of the chart pages (for one page only the day-value rows);
    // false at the first row that fails.
    bool InsertDataProperties(int chartCount);
    // The eight register moves, with progress; false at the first that fails.
    bool ArrangeTabRegisters();

private:
    bool copyTemplates();

    JobUi& m_ui;
    std::string m_dataFolder;
    std::string m_projectPath;
};
