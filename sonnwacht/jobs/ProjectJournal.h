#pragma once
// The journal of the open project's file batches: "Batch.journal" in the project folder. A batch
// that a kill interrupted is finished (or, when its journal never became durable, its
// temporaries removed) before the project is used again: when it is opened and before any job.

#include "platform/AtomicFileBatch.h"

#include <memory>
#include <string>

namespace platform {
class HeldFolder;
}

class ProjectJournal {
public:
    // The journal's name in the project folder; its list of temporaries is FileName + ".pending",
    // and what a recovery sets aside of either is that name + ".rejected…".
    static constexpr const char* FileName = "Batch.journal";
    // The journal's path for the open project.
    static std::string Path();
    // Journals the batch at the open project's journal, within the project (its folder and its
    // project file beside it): the batch then stages only what a recovery will finish, and stages
    // it through the project folder held (SonnwachtContext::projectFolder). Its journal
    // is sealed with the user's key (made when there is none); without a usable key, a file behind
    // a link leading out of the project is refused (ENOKEY), so nothing is staged there.
    static bool Attach(platform::AtomicFileBatch& batch);
    // For a batch refused for want of the key (failure: ENOKEY with the key file and why there was
    // none): "Schlüsseldatei: <path>\nGrund: <why>.", what that means and where the manual and the
    // README say what to do, for the job's message.
    static std::string KeyFailureText(const platform::AtomicFileBatch::Failure& failure);
    // For a batch refused because the journal of another waits to be finished: "Ordner: <project
    // folder>\nGrund: <that>.", for the job's message.
    static std::string WaitingText();
    // Finishes or clears what an interrupted batch of the open project left. False, after a
    // message naming the folder, when it cannot be finished: the journal stays, and the project
    // must not be used until a later recovery succeeds. The same, with a message naming the key
    // file, when the journal is ours but for its seal, made with a key that is not at hand (lost,
    // or looked for under another HOME): it waits for that key. A journal that names anything outside
    // the project's folder and its project file (or a folder, or that is no readable file) is set
    // aside untouched, with a message (true).
    // Acts only through the project folder held, never by its path.
    static bool Recover();
    // The same for the project whose folder is held (its path() the project's folder).
    static bool RecoverIn(const std::shared_ptr<const platform::HeldFolder>& project);
    // The same for the project whose folder (ending with "/") is given, opened here once.
    static bool RecoverIn(const std::string& projectPath);
    // True when an interrupted batch left its journal or its list of temporaries there.
    static bool IsLeftIn(const platform::HeldFolder& project);
    static bool IsLeftIn(const std::string& projectPath);
};
