#pragma once
// The process-wide home of what every data class reads without taking it as an argument:
// the open project's record, the data folder and Today, the program's start time taken
// as the current day. The application object sets them at start-up; the data classes
// only read them. No lock: the running job disables every command that would change them.

#include "platform/DateTime.h"

#include <memory>
#include <string>

class CProjectParameters;

namespace platform {
class HeldFolder;
}

class SonnwachtContext {
public:
    // The one project record of the process.
    static CProjectParameters& project();

    // The data folder, without a trailing "/"; empty until set. The program sets it at
    // start-up; a test sets an absolute folder of its own (a temporary "Data" folder).
    // Inside it, a file that is a symbolic link leading out of it is never written through:
    // the write fails with a message naming the file.
    static const std::string& dataFolder();
    static void setDataFolder(const std::string& folder);

    // True when the open project's ProjectPath is an absolute folder inside an absolute data
    // folder (no "." or ".." on the way), as CProjectParameters::SetPaths derives it. The
    // data-file classes read and write nothing otherwise: with no project open (the default
    // record's "C:\temp") they would work in the program's working folder.
    static bool projectPathIsUsable();

    // The open project's folder as its open holds it (platform::HeldFolder, with the user's own
    // linked "Ertrag" followed then): every job lists, makes, replaces and removes the project's
    // files relative to it, never by the project's path, so a link swapped in for the folder or
    // one below it meanwhile leads nowhere. Set by the open, dropped by the close (nullptr).
    static void holdProjectFolder(std::shared_ptr<const platform::HeldFolder> folder);
    // The folder held for the open project's ProjectPath; where none is held for it (a project
    // record set without the open, as tests do), the folder opened now, for the caller to hold
    // for its work.
    static std::shared_ptr<const platform::HeldFolder> projectFolder();
    // A project folder opened to be held: "Ertrag" followed once where it is a link.
    static std::shared_ptr<const platform::HeldFolder> openProjectFolder(const std::string& projectPath);

    // The program's start time. Taken from platform::Clock on first use or by takeToday().
    static platform::DateTime today();
    // Today := platform::Clock::now(); tests fix the clock first.
    static void takeToday();
};
