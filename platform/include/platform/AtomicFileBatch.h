#pragma once
// Replaces many files at once, each atomically: every new content is first written to a
// temporary file beside its target, all of them are made durable together, and only then
// does each replace its file. One journal commit serves the whole batch where one file at
// a time would cost one each; a failure before the replacing leaves every file as it was.

#include <sys/types.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// With a journal (setJournal) a batch also holds across a kill: the list of its replacements and
// removals is made durable before the first of them, and removed after the last. Until the list
// is durable, the temporaries are named in a pending list beside it. recover() on the next start
// finishes a batch whose journal is there and removes the temporaries of one whose journal never
// became durable, so the files show either the old or the new state, never a mix.
//
// A journal travels with the files it changes and may come from elsewhere (a copied folder), so
// it acts only within the place its caller names (JournalScope), by one rule that the batch
// writing it and recover() reading it share: every path written plainly (absolute, without "..",
// "." or empty components), every target below the scope's folder or one of its files, every
// temporary a scratch sibling of its target (in the target's folder, named "." + the target's
// name + "." + anything, as stage() names them; the pending list's temporaries likewise), and
// nothing but a file where recover() acts. Links on the way (a subfolder the user moved to another
// disk and linked back) are followed alike on both sides. A batch refuses to stage what breaks the
// rule; in a journal it makes the whole journal invalid: recover() sets it aside untouched
// ("<journal>.rejected", or the next free "<journal>.rejected-N").
//
// recover() opens each folder a journal names once, judges where it really lies, and acts only
// through the folders it opened, so a link swapped in meanwhile leads nowhere. The journal names
// where each folder behind a link leading out lay when it was written (under its seal), and so
// does the list of temporaries: there only they act, so a journal or list sent back with such a
// link now leading elsewhere does nothing.
//
// A batch likewise opens the folder of each file once, at the file's stage, and from then on
// writes, replaces, removes and syncs only through that folder. Where its owner holds the folder
// the files lie in (HeldFolder: a project opened once), every folder below it is opened from
// there without following a link but those the owner followed once, missing ones are made, and a
// file is replaced by renaming over its name, never written through a link at it.

namespace platform {

class FolderHandle;
class HeldFolder;

class AtomicFileBatch {
public:
    // Where a journal may act: absolute paths; `folder` and everything below it, and each of
    // `files` (kept outside the folder, e.g. a file that describes it from beside it).
    // `key` (JournalKey) seals the journals written in this scope: a line whose folder lies,
    // every link followed, outside the folder's own place (a link on the way leads out, as the
    // user's own link to a folder on another disk does, or one planted in a received folder) is
    // carried out only from a journal sealed with it. Without a key nothing is sealed, and a
    // batch refuses to stage such a line (its recovery could not carry it out): the failure is
    // ENOKEY with `keyFile`, where the key was looked for, and `keyProblem`, why there was none
    // (JournalKey::Found::problem), carried as the failure's cause.
    // `held`: the folder as its owner holds it (its path is `folder`); the batch then opens the
    // folders below it from there (see above), and recover() reads and acts through it too, never
    // by the folder's name. None: the folder is opened by its name, once per batch or recovery.
    struct JournalScope {
        std::string folder;
        std::vector<std::string> files;
        std::string key = {};
        std::string keyFile = {};
        std::shared_ptr<const HeldFolder> held = {};
        std::string keyProblem = {};
    };

    AtomicFileBatch() = default;
    // Removes the temporary files of a batch that was not committed.
    ~AtomicFileBatch();
    AtomicFileBatch(const AtomicFileBatch&) = delete;
    AtomicFileBatch& operator=(const AtomicFileBatch&) = delete;

    // Writes the bytes meant for path to a temporary file in path's folder. An existing
    // file keeps its permissions. False when the temporary file cannot be written or the
    // existing file is read-only (no write bit, whoever runs the program) or not writable.
    // A symbolic link at path stays: its target is replaced, unless the link lies inside the
    // folder given to confineLinksTo and leads out of it (then false).
    // A given temporary path is used as the scratch file in place of a fresh unique name,
    // for formats that prescribe their scratch file; whatever stands at that name is
    // removed first and the scratch file is created new, never through a link. In a journaled
    // batch it must be a scratch sibling of path (see JournalScope).
    // Below the folder the journal's scope holds, a path is never followed at its last name either: a link standing there is refused (ELOOP), a file is replaced by
    // renaming over its name.
    bool stage(const std::string& path, std::string_view bytes, const std::string& temporary = {});
    // The same for the file name in a folder the caller opened (path names it, for the journal and
    // the failure): written and replaced through that folder, whatever stands at its path by then;
    // a link at name is refused (ELOOP).
    bool stageIn(const FolderHandle& folder, const std::string& name, const std::string& path, std::string_view bytes);
    // Removes path together with the batch's replacements. False when it is a folder or a
    // read-only file, or a link leading out of the confined folder. A path that does not exist
    // is no error (nothing to remove).
    bool stageRemoval(const std::string& path);
    // The journal's scope holds its folder: folders below it are made where missing, when a file
    // is staged there.
    bool holdsFolders() const { return heldFolder() != nullptr; }
    // Journals the batch at this path (set before the first stage). A journaled batch stages only
    // targets the scope allows (see above): stage and stageRemoval refuse any other, also one a
    // link at the path leads to, and any path with a tab or line break. While a journal (or its
    // list of temporaries) stands at the path, the batch of another waits to be finished: this
    // one then stages nothing (EEXIST, the journal's path), and its journal is never renamed over
    // one that stands.
    bool setJournal(const std::string& journalPath, const JournalScope& scope);
    // Makes every staged file durable, then moves each over its target in staging order,
    // removes the staged removals and makes their folders durable. False at the first
    // failure; without a journal, targets already replaced stay replaced; with one, a failure
    // after the journal became durable is rolled forward at once (true when that completes the
    // batch), else the journal stays for recover() to finish.
    bool commit();
    // Moves each staged file over its target without making it durable first: each file is
    // still replaced atomically (old or new content, never a mix), but a power loss may undo
    // the batch. For long series of rewrites of one file whose owner makes the last one
    // durable with syncFile.
    bool commitWithoutSync();
    // Makes a file's content durable. False when it cannot be opened or synced.
    static bool syncFile(const std::string& path);
    // A name shaped like some file's scratch sibling ("." + a name + "." + more), as a batch
    // names its temporaries; for a scratch file whose target is not known.
    static bool isScratchName(std::string_view name);

    // Why the last call of this batch that returned false failed: the error number of its first
    // failing step as the system gave it (EACCES for a file without write bits, EISDIR for a
    // folder in a file's place, EINVAL for a path a journal cannot hold, EEXIST for a journal that
    // stands where this batch's would go) and the file it worked on. ENOKEY: a journaled batch has no key for a path that leads out of its scope (see
    // JournalScope), and the path is the key file. Error 0: a link leading out of the confined folder was refused, and confineLinksTo's
    // onRefusal was told.
    struct Failure {
        int error = 0;
        std::string path;
        // ENOKEY: why the key could not be used, as the scope was given it (keyProblem); the key
        // is not looked for again to tell it, since a second look may well find one.
        std::string cause = {};
    };
    const Failure& lastFailure() const { return m_failure; }

    struct Recovery {
        enum class Outcome {
            Done,    // nothing was left, or all of it was done
            Refused, // the journal names something outside its scope: nothing done, set aside
            Failed,  // a step failed: the journal stays for the next recovery
            // Ours in every other respect, but sealed with a key that is not at hand (none, or
            // one of another identifier): nothing done, the journal stays until that key is back.
            KeyMissing,
        };
        Outcome outcome = Outcome::Done;
        // Refused: where the journal (or its list of temporaries) was set aside, or where it
        // stays when it could not be moved (keptInPlace).
        // Failed: the folder in which a file could not be replaced or removed.
        // KeyMissing: the journal (or its list of temporaries) that waits.
        std::string place;
        bool keptInPlace = false;
        // Failed: the system's error of the step that failed (0 where there was none to give).
        int error = 0;
        // Failed: the step that failed was the sync of a folder (else a replacement or removal).
        bool syncFailed = false;
        // Failed: files of the batch were replaced or removed (or its journal removed) before the
        // failure; what is left waits for the next recovery with the journal.
        bool partlyDone = false;
    };
    // Finishes a journaled batch left by a killed process (or by a commit that could not finish),
    // or removes its temporaries when its journal never became durable. A step that fails leaves
    // the journal and every temporary still waiting, so a later recovery can finish the batch.
    // Nothing there is nothing to do, found out without writing.
    static Recovery recover(const std::string& journalPath, const JournalScope& scope);

    // Inside `folder` (absolute; empty: nowhere) a symbolic link is followed only to a place
    // inside that folder: stage and stageRemoval refuse a link that leads out, and tell
    // `onRefusal` the path they were given. Links elsewhere are followed as before.
    static void confineLinksTo(const std::string& folder, std::function<void(const std::string&)> onRefusal);

    // The mode a new file gets: 0666 less the process's umask, read from /proc/self/status
    // (setting it to read it would race with every thread that creates a file); 0600 without /proc.
    static mode_t modeForNewFiles();

    // Tests stop the process at the named points: "journal" (journal written, not yet durable),
    // "replaced" (after the k-th replacement, k from 1), "done" (before the journal goes), and
    // "checked" (a recovery has judged the journal and its folders and is about to act).
    using StepHook = void (*)(const char* step, int k);
    static void setStepHookForTesting(StepHook hook);
    // Tests make every replacement and removal in this folder fail as in a folder that cannot
    // be written, where neither permissions (root) nor an immutable folder can (empty: none).
    static void setUnwritableFolderForTesting(const std::string& folder);
    // Tests see every successful fsync of a file (isFolder false) or of a folder.
    using SyncHook = void (*)(const std::string& path, bool isFolder);
    static void setSyncHookForTesting(SyncHook hook);
    // Tests make writes fail as the system would, with `error`: the writing of a staged file's
    // bytes or of a file's copy (Write; FileCopy, whose copy first comes out short as on a full
    // disk), the fsync of its temporary in the commit (Sync), the fsync of a folder, in a commit
    // or a recovery (SyncFolder), the rename of a temporary over its target, in a commit or a
    // recovery (Rename), or all that a disk mounted read-only refuses (ReadOnlyDisk: every Write
    // and Rename, the removal of a file that is there, and the writing of the journal and of its
    // list of temporaries; no fsync), for every target (folder) at `path` or below it, or (path
    // empty) only the nth such operation from the call on (n from 1). A fault with error 0 (the
    // default) fails nothing.
    struct WriteFault {
        enum class Operation { Write, Sync, SyncFolder, Rename, ReadOnlyDisk };
        Operation operation = Operation::Write;
        std::string path;
        int nth = 0;
        int error = 0;
    };
    static void setWriteFaultForTesting(const WriteFault& fault);

private:
    // A folder the batch works in, opened once at its first use.
    struct Folder;
    using FolderRef = std::shared_ptr<Folder>;
    struct Staged {
        FolderRef temporaryFolder;
        std::string temporaryName;
        FolderRef folder;
        std::string name;
        std::string temporary; // the paths, for the journal and the failure
        std::string target;
    };
    struct Removal {
        FolderRef folder;
        std::string name;
        std::string path;
    };
    // What writing the journal came to: the error of its failing step (0: none), and whether it
    // was renamed into place (then only the sync of its folder can have failed).
    struct JournalWritten {
        int error = 0;
        bool inPlace = false;
    };
    void discard();
    bool fail(int error, const std::string& path);
    // ENOKEY with the key file and why there is no key (see JournalScope).
    bool failForWantOfKey();
    const HeldFolder* heldFolder() const;
    // The folder of path's folder text, opened once (made, below a held folder, when make).
    // Null, with the failure noted, when it cannot be opened.
    FolderRef openFolder(const std::string& folder, bool make, const std::string& failurePath);
    bool stageFile(const FolderRef& folder, const std::string& name, const std::string& path, std::string_view bytes,
                   const std::string& scratch);
    // Where folder lies when that is outside the scope's place (see JournalScope); else empty.
    std::string placeOutside(const Folder& folder) const;
    // Syncs every staged temporary; at the first failure discards the batch.
    bool syncStaged();
    // allDone after a step that failed with stepError (0: it did not): a failing step is noted as
    // the call's failure when it is the first.
    bool noted(int stepError, bool allDone, const std::string& path);
    // Writes path plainly; true when the journal's scope allows it.
    bool journaled(std::string& path) const;
    // True unless folder leads out of the scope and there is no key to seal its line with.
    bool sealable(const Folder& folder) const;
    // False, with the failure noted, when a journal or a list of temporaries stands already.
    bool journalIsFree();
    int notePending(const Folder& folder, const std::string& temporary);
    std::string journalText() const;
    JournalWritten writeJournal();
    bool commitJournaled();
    static bool resolveTarget(const std::string& givenPath, std::string& path);

    std::vector<Staged> m_staged;
    std::vector<Removal> m_removals;
    std::map<std::string, FolderRef> m_folders;
    std::string m_journal;
    FolderRef m_journalFolder;
    std::set<std::string> m_pendingPlaces; // folders whose place the list of temporaries names
    JournalScope m_scope;
    bool m_journalDurable = false;
    bool m_journalChecked = false; // no journal stood when the first file was staged
    bool m_pendingNoted = false;   // this batch began the list of temporaries
    Failure m_failure;
};

} // namespace platform
