#pragma once
// The file calls the writes of this layer share (AtomicFileBatch, the recovery of its journal,
// FileCopy), with the test seams that make them fail as the system would, see every sync or stop
// the process at a step (AtomicFileBatch::setWriteFaultForTesting, setUnwritableFolderForTesting,
// setSyncHookForTesting, setStepHookForTesting).
//
// Functions that return an int give 0 or the error of the call that failed, so that no caller
// reads errno after a clean-up call has overwritten it.

#include "platform/AtomicFileBatch.h"

#include <string>
#include <string_view>

namespace platform {

class WriteCalls {
public:
    // Writes all of bytes to fd, going on after a short write. False with errno as the system
    // set it; a write that ends short without a cause (nothing written, no error) is a full
    // disk: ENOSPC.
    static bool writeAll(int fd, std::string_view bytes);
    // The error a test made this operation on target fail with; 0: none. A fault of
    // Operation::ReadOnlyDisk fails every Write, Rename and ReadOnlyDisk operation; asking for
    // ReadOnlyDisk is asking for a write only a read-only disk refuses (a removal, the journal's
    // own files).
    static int injectedFault(AtomicFileBatch::WriteFault::Operation operation, const std::string& target);
    static void setFault(const AtomicFileBatch::WriteFault& fault);

    // Makes what fd holds durable and tells the sync seam (path is what it names).
    static int sync(int fd, const std::string& path, bool isFolder);
    // Opens a file, syncs it and closes it; the close's error counts too.
    static int syncFile(const std::string& path);
    // The same for a folder, through the SyncFolder fault.
    static int syncFolder(const std::string& folder);
    // The same for a folder held open; path names it for the fault.
    static int syncFolderAt(int folder, const std::string& path);
    // Removes the file name in folder (path names it for the fault). Nothing there is no error,
    // and it is found out without writing: a read-only disk refuses every unlink, also of a name
    // that is not there.
    static int removeFileAt(int folder, const std::string& name, const std::string& path);
    // Renames from to `to`, both in folder, never over whatever stands at `to` (EEXIST).
    static int renameWithoutReplacingAt(int folder, const std::string& from, const std::string& to);

    // EPERM when tests made the folder unwritable, else 0.
    static int unwritableForTesting(const std::string& folder);
    static void setUnwritableFolder(const std::string& folder);
    static void setSyncHook(AtomicFileBatch::SyncHook hook);
    static void setStepHook(AtomicFileBatch::StepHook hook);
    // Tells the step hook that a batch or its recovery has come to the named step.
    static void step(const char* name, int k);
};

} // namespace platform
