#pragma once
// Copies a file's bytes, reporting a failure as the system gave it. (The standard library's copy
// falls back to a stream copy when the kernel's copy comes out short, and reports any failure of
// that as an input/output error: a full disk read as a failing one.)

#include <string>

namespace platform {

class FileCopy {
public:
    // Copies the regular file source to destination: made with source's permissions, or emptied
    // and given them where a file stands; a link at either place is not followed. False with
    // error: the error as the system gave it; a write that ends short without a cause is a full
    // disk (ENOSPC); a source that ends earlier than its size said (shortened meanwhile) is
    // copied as far as it goes, which is no error. After a failure destination holds what was
    // written. Source and destination the same file: EEXIST, nothing changed.
    static bool copy(const std::string& source, const std::string& destination, int& error);

    // Why copyBetween failed: the error as the system gave it, and whether it was reading the
    // source (true) or making and writing the copy (false) that failed.
    struct Failure {
        int error = 0;
        bool atSource = false;
    };
    // The same between opened folders: the regular file fromName of the folder fromFolder becomes
    // the new file toName of the folder toFolder (never over anything standing there: EEXIST), a
    // link at either name not followed, with the source's permission bits (not the set-id and
    // sticky bits) and its last-write time. seamPath is the copy's path for the test seams only. After a
    // failure the copy holds what was written.
    static bool copyBetween(int fromFolder, const std::string& fromName, int toFolder, const std::string& toName,
                            const std::string& seamPath, Failure& failure);
};

} // namespace platform
