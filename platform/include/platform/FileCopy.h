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
};

} // namespace platform
