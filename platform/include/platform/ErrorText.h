#pragma once
// The cause of a failed system call as the user is told it: German texts for the errors a file
// write meets in practice (a full disk, a failing disk, missing rights, a read-only or full
// quota, and what folder operations meet), the system's own text for any other.

#include <string>

namespace platform {

class ErrorText {
public:
    // The text of an errno value, without a final full stop; "Unbekannter Fehler" for 0.
    static std::string german(int error);
    // "Ordner: <folder>\nGrund: <the text of error>." for a write that failed at path: the
    // folder is path itself when it is one, else the folder path lies in.
    static std::string folderAndCause(const std::string& path, int error);
};

} // namespace platform
