#pragma once
// The commands on whole projects: "&Neu", "&Speichern", "Speichern &unter..." and "Extras" ›
// "Einstellungen". Each runs the settings dialog on the open project's record, writes back only
// what OK accepted, and opens the project that results (laid out by job 5 when it has several
// chart pages). The main frame owns one and connects its menu to it.

#include <functional>
#include <string>

class CDlg_ProjectParameters;
class CProjectParameters;

class CProjectCommands {
public:
    // "&Neu": a new project from the templates, set up in "Projekteinstellungen".
    void OnFileNew();
    // "Speichern &unter...": a copy of the open project under a new name becomes the open one.
    // A change that waits is finished first, before the dialog; while it cannot be, the
    // recovery's message is told and nothing is copied. The project, closed for the copy, stays
    // locked until the copy is made.
    void OnFileSaveAs();
    // "&Speichern" does what "Speichern &unter..." does.
    void OnFileSave() { OnFileSaveAs(); }
    // "Einstellungen": the open project's settings.
    void OnExtrasSettings();
    // Makes the folders and files of the project the record describes and opens it (with the
    // automatic layout when it needs more than one chart page). False: nothing was made.
    bool CreateProject();
    // Brings the display in line after the open project's settings changed from old.
    bool ApplySettings(const CProjectParameters& old);

    // Runs the settings dialog and returns its result; tests answer it themselves.
    std::function<int(CDlg_ProjectParameters&)> RunSettingsDialog;

private:
    int RunDialog(CDlg_ProjectParameters& dialog);
    // Opens the project file of this path as a new or reconfigured project is opened.
    void OpenWithLayout(const std::string& path);
};
