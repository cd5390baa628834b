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
// Nothing outside the project's folder is touched; a link standing in one of these places is
// never followed. finishLeftOver() looks at the project folder and "Ertrag" once and acts
// relative to the folders it opened, so a link swapped in meanwhile leads nowhere.

#include <set>
#include <string>

namespace platform {
class FolderHandle;
}

class YieldFolderSwap {
public:
    explicit YieldFolderSwap(const std::string& projectPath);

    // Finishes (committed) or undoes (not committed) a run a kill interrupted, gives back the
    // files an earlier version's killed run left in "Ertrag_tmp" where "Ertrag" lacks them (into
    // real folders of the project only, see LeftOverYieldReturn), and
    // removes left-over scratch files of "Result.zab" (call it after the project's journal is
    // recovered: until then such a file may still be the journal's). False, after a message,
    // when a step fails; what is left stays for the next call.
    bool finishLeftOver() const;
    // Keeps the old day-yield files in ".Ertrag.alt" before a run changes "Ertrag" (made when
    // missing). False, after a message, when it cannot; then nothing has changed.
    bool keepOld() const;
    // Removes everything below "Ertrag" but these files (full paths) and their folders.
    void removeAllBut(const std::set<std::string>& files) const;
    // Makes the run's files the project's, with resultBytes as the new "Result.zab". False when
    // it could not be committed (then finishLeftOver() gives the old state back) or committed
    // but not finished (then finishLeftOver() finishes it).
    bool commit(const std::string& resultBytes) const;

    // Tests kill the process at these points: "linked" (old files linked, not yet renamed),
    // "kept", "entered" (before the commit), "committed", "oldRemoved", "resultPlaced" (before the
    // marker goes), and in finishLeftOver "markerFound" (a committed run's marker opened, nothing
    // done yet) and "givenUp" (the changed "Ertrag" renamed away).
    using StepHook = void (*)(const char* step);
    static void setStepHookForTesting(StepHook hook);
    static void step(const char* name);

    const std::string& yieldFolder() const { return m_yield; }

private:
    bool restoreEarlierLeftOver() const;
    bool placeResult(const platform::FolderHandle& project, const platform::FolderHandle& yield, int marker) const;
    bool resultLeadsOut() const;
    bool bringBackOld(const platform::FolderHandle& project) const;
    void removeResultScratch(const platform::FolderHandle& project) const;
    // The message for what, with the folder and the cause (the errno of the call that failed,
    // carried from there); false.
    bool failed(const std::string& what, int error) const;

    std::string m_project;
    std::string m_yield;
    std::string m_old;
    std::string m_givenUp;
    std::string m_marker;
    std::string m_result;
};
