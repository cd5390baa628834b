#pragma once
// The folders and files of whole projects below the data folder's "Projekte": whether a
// project exists, deleting one, making a new one from the templates of "Programm" and copying
// one under a new name. Every name passes CProjectParameters::IsProjectName first, so no
// path made here leaves "Projekte". Making and copying are all or nothing: a failure part
// way removes what this call made and leaves what was there before as it was.

#include <string>

class CProjectParameters;

namespace platform {
class HeldFolder;
}

class CProjectFolders {
public:
    // "<data>/Projekte".
    static std::string ProjectsFolder();
    // A project file "<name>.xmk" or a folder "<name>" stands in "Projekte".
    static bool Exists(const std::string& name);
    // Removes "<data>/Projekte/<name>" with all its content and "<name>.xmk"; a link standing
    // there is removed itself, never followed. False when anything of it is left.
    static bool Delete(const std::string& name);
    // Makes the project folder, its four folders, the copies of the templates and, last, the
    // project file written from the record (its paths derived already).
    static bool Create(const CProjectParameters& record);
    // Copies the project folder and file of from under the name of to (paths derived), with
    // the new name written into the copied project file; from's files stay untouched. The
    // project folder is `source`, as the open holds it (platform::HeldFolder): it is copied
    // through that folder only (platform::FolderCopy), whatever stands at its name by now:
    // folders, files with their modes and times, links as links. The copy is made in a hidden
    // folder ".Kopie.XXXXXX" in "Projekte", made, written (the project file too) and moved into
    // place only through the "Projekte" and hidden folders opened, in one rename, its project
    // file after it: a kill leaves no copy or a whole one. Left out: the lock file, the journal,
    // its list of temporaries and what a recovery set aside of them, and every name shaped like
    // a scratch file (a batch's temporaries, the recalculation's ".Ertrag.alt", ".Ertrag.weg",
    // ".Result.zab.*"); finish a waiting change first (ProjectJournal, YieldFolderSwap). The
    // copied folders get the source's modes once the copy is in place. A failure from the
    // check of "Projekte" on is told ("Pfad:", "Grund:"): a file of the source that cannot be
    // read by its path in the source, anything else at the copy's place in "Projekte".
    static bool Copy(const CProjectParameters& from, const CProjectParameters& to, const platform::HeldFolder& source);
    // What a killed copy left in "Projekte": its hidden folder is removed; a copy whose folder
    // was in place already gets its project file. Copies that still run are left alone. Through
    // the "Projekte" folder opened once, never by a path. At start-up and before every copy.
    static void FinishLeftOverCopies();

    // Tests kill the process at these points of Copy: "fileStaged" (the folder copied, the
    // project file written beside its name in the hidden folder), "copied" (all made, nothing
    // in place), "folderPlaced", "filePlaced".
    using StepHook = void (*)(const char* step);
    static void setStepHookForTesting(StepHook hook);
    // Tests make the rename that moves the copy's folder or its project file into place fail
    // with error, as the system would; error 0 fails nothing.
    struct RenameFault {
        enum class Rename { Folder, ProjectFile };
        Rename rename = Rename::Folder;
        int error = 0;
    };
    static void setRenameFaultForTesting(const RenameFault& fault);
    // Puts the templates of the user-interface files and the data-properties file over the
    // project's own (when the number of chart pages changed).
    static bool ResetUserInterfaceFiles(const CProjectParameters& record);
};
