#pragma once
// Replaces many files at once, each atomically: every new content is first written to a
// temporary file beside its target, all of them are made durable together, and only then
// does each replace its file. One journal commit serves the whole batch where one file at
// a time would cost one each; a failure before the replacing leaves every file as it was.

#include <string>
#include <string_view>
#include <vector>

// With a journal (setJournal) a batch also holds across a kill: the list of its replacements and
// removals is made durable before the first of them, and removed after the last. Until the list
// is durable, the temporaries are named in a pending list beside it. recover() on the next start
// finishes a batch whose journal is there and removes the temporaries of one whose journal never
// became durable, so the files show either the old or the new state, never a mix.

namespace platform {

class AtomicFileBatch {
public:
    AtomicFileBatch() = default;
    // Removes the temporary files of a batch that was not committed.
    ~AtomicFileBatch();
    AtomicFileBatch(const AtomicFileBatch&) = delete;
    AtomicFileBatch& operator=(const AtomicFileBatch&) = delete;

    // Writes the bytes meant for path to a temporary file in path's folder. An existing
    // file keeps its permissions. False when the temporary file cannot be written or the
    // existing file is read-only (no write bit, whoever runs the program) or not writable.
    // A symbolic link at path stays: its target is replaced.
    // A given temporary path is used as the scratch file in place of a fresh unique name,
    // for formats that prescribe their scratch file; whatever stands at that name is
    // removed first and the scratch file is created new, never through a link.
    bool stage(const std::string& path, std::string_view bytes, const std::string& temporary = {});
    // Removes path together with the batch's replacements. False when it is a folder or a
    // read-only file. A path that does not exist is no error (nothing to remove).
    bool stageRemoval(const std::string& path);
    // Journals the batch at this path (set before the first stage). Paths of a journaled batch
    // hold no tab or line break; stage refuses them.
    bool setJournal(const std::string& journalPath);
    // Makes every staged file durable, then moves each over its target in staging order,
    // removes the staged removals and makes their folders durable. False at the first
    // failure; without a journal, targets already replaced stay replaced; with one, a failure
    // after the journal became durable leaves it for recover() to finish.
    bool commit();
    // Moves each staged file over its target without making it durable first: each file is
    // still replaced atomically (old or new content, never a mix), but a power loss may undo
    // the batch. For long series of rewrites of one file whose owner makes the last one
    // durable with syncFile.
    bool commitWithoutSync();
    // Makes a file's content durable. False when it cannot be opened or synced.
    static bool syncFile(const std::string& path);

    // Finishes a journaled batch left by a killed process, or removes its temporaries when its
    // journal never became durable. True when nothing was left or all of it was done.
    static bool recover(const std::string& journalPath);

    // Tests stop the process at the named points: "journal" (journal written, not yet durable),
    // "replaced" (after the k-th replacement, k from 1), "done" (before the journal goes).
    using StepHook = void (*)(const char* step, int k);
    static void setStepHookForTesting(StepHook hook);
    // Tests see every successful fsync of a file (isFolder false) or of a folder.
    using SyncHook = void (*)(const std::string& path, bool isFolder);
    static void setSyncHookForTesting(SyncHook hook);

private:
    struct Staged {
        std::string temporary;
        std::string target;
    };
    void discard();
    bool notePending(const std::string& temporary);
    bool writeJournal();
    bool commitJournaled();

    std::vector<Staged> m_staged;
    std::vector<std::string> m_removals;
    std::string m_journal;
    bool m_journalDurable = false;
};

} // namespace platform
