#pragma once
// The journal of the open project's file batches: "Batch.journal" in the project folder. A batch
// that a kill interrupted is finished (or, when its journal never became durable, its
// temporaries removed) before the project is used again: when it is opened and before any job.

#include <string>

namespace platform {
class AtomicFileBatch;
}

class ProjectJournal {
public:
    // The journal's path for the open project.
    static std::string Path();
    // Journals the batch at the open project's journal, within the project (its folder and its
    // project file beside it): the batch then stages only what a recovery will finish.
    static bool Attach(platform::AtomicFileBatch& batch);
    // Finishes or clears what an interrupted batch of the open project left. False, after a
    // message naming the folder, when it cannot be finished: the journal stays, and the project
    // must not be used until a later recovery succeeds. A journal that names anything outside
    // the project's folder and its project file (or a folder, or that is no readable file) is set
    // aside untouched, with a message (true).
    static bool Recover();
    // The same for the project whose folder (ending with "/") is given.
    static bool RecoverIn(const std::string& projectPath);
    // True when an interrupted batch left its journal or its list of temporaries there.
    static bool IsLeftIn(const std::string& projectPath);
};
