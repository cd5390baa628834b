#pragma once
// The commit of a recalculation: its day-yield files and "Result.zab" change together or not at
// all, whenever the run is killed.
//
// Before the run changes "Ertrag" in place, keepOld() keeps the old files as hard links in
// ".Ertrag.alt" (made under ".Ertrag.weg" and renamed when complete). When every day is entered,
// commit() writes the new "Result.zab" into "Ertrag" as ".Result.zab.neu": that file's appearing
// is the commit. Before it the old state holds: ".Ertrag.alt" goes back in place of "Ertrag".
// After it the new state holds: ".Ertrag.alt" goes and ".Result.zab.neu" replaces "Result.zab".
// finishLeftOver() applies that rule to whatever a killed run left (the next open of the project
// and the next run call it) and removes the scratch files of "Result.zab" a kill left beside it.
//
// Nothing outside the project's folder is touched; a link standing in one of these places is
// never followed. Everything acts relative to the project folder held since the open
// (platform::HeldFolder): keepOld() opens the real "Ertrag" once, and the run makes, writes,
// prunes and commits only through that folder and the year folders opened from it (yearFolder),
// so a link swapped in for any of them meanwhile leads nowhere. Before and after its commit, the
// run checks that those folders still stand at their names; where one was replaced, the run fails
// with a message and the old state comes back. "Result.zab" is replaced by renaming over its name
// in the project folder, never through a link.

#include "platform/FolderHandle.h"

#include <map>
#include <memory>
#include <set>
#include <string>

namespace platform {
class HeldFolder;
}

class YieldFolderSwap {
public:
    explicit YieldFolderSwap(std::shared_ptr<const platform::HeldFolder> project);
    // The project folder at projectPath (ending with "/"), opened here once.
    explicit YieldFolderSwap(const std::string& projectPath);

    // Finishes (committed) or undoes (not committed) a run a kill interrupted, gives back the
    // files an earlier version's killed run left in "Ertrag_tmp" where "Ertrag" lacks them (into
    // real folders of the project only, see LeftOverYieldReturn), and
    // removes left-over scratch files of "Result.zab" (call it after the project's journal is
    // recovered: until then such a file may still be the journal's). False, after a message,
    // when a step fails; what is left stays for the next call. Names that are not there are
    // found out without writing: on a read-only disk with nothing left over it changes nothing
    // and succeeds.
    bool finishLeftOver() const;
    // Keeps the old day-yield files in ".Ertrag.alt" before a run changes "Ertrag" (made when
    // missing), and opens "Ertrag" for the run. False, after a message, when it cannot; then
    // nothing has changed.
    bool keepOld();
    // The run's year folder in "Ertrag" (opened by keepOld), made where missing; a link standing
    // there goes (the kept folder keeps it) and a real folder is made. nullptr, after a message,
    // when it cannot be.
    const platform::FolderHandle* yearFolder(int year);
    // Removes everything below "Ertrag" but these files (full paths) and their folders. False,
    // after a message, when a year folder the run wrote into stands no longer at its name.
    bool removeAllBut(const std::set<std::string>& files);
    // Makes the run's files the project's, with resultBytes as the new "Result.zab". False when
    // it could not be committed (then finishLeftOver() gives the old state back) or committed
    // but not finished (then finishLeftOver() finishes it).
    bool commit(const std::string& resultBytes) const;

    // Tests kill the process at these points: "linked" (old files linked, not yet renamed),
    // "kept", "entered" (before the commit), "committed", "oldRemoved", "resultPlaced" (before the
    // marker goes), and in finishLeftOver "markerFound" (a committed run's marker opened, nothing
    // done yet) and "givenUp" (the changed "Ertrag" renamed away); and act at "pruning" (the run's
    // days entered, the files of other days about to go).
    using StepHook = void (*)(const char* step);
    static void setStepHookForTesting(StepHook hook);
    static void step(const char* name);

private:
    bool restoreEarlierLeftOver() const;
    bool placeResult(const platform::FolderHandle& project, const platform::FolderHandle& yield, int marker) const;
    bool resultLeadsOut() const;
    bool bringBackOld(const platform::FolderHandle& project) const;
    void removeResultScratch(const platform::FolderHandle& project) const;
    // The run's folders still stand at their names: "Ertrag" in the project, each year in it.
    bool runFoldersInPlace() const;
    // The message for what, with the folder and the cause (the errno of the call that failed,
    // carried from there); false.
    bool failed(const std::string& what, int error) const;
    // The message for a step on the hidden folders that keep the old "Ertrag" (".Ertrag.alt",
    // ".Ertrag.weg"), naming "Ertrag" itself with the cause: keeping the old state before a run, or
    // finishing or undoing a run a kill or a failure interrupted; false.
    bool keepingFailed(int error) const;
    bool finishingFailed(int error) const;
    bool hiddenFailed(const std::string& what, int error) const;
    bool replaced(const std::string& folder) const;

    std::shared_ptr<const platform::HeldFolder> m_held;
    std::string m_project;
    std::string m_yieldPath;
    std::string m_marker;
    std::string m_result;
    platform::FolderHandle m_yield;            // the run's "Ertrag", from keepOld on
    std::map<int, platform::FolderHandle> m_years; // the run's year folders in it
};
