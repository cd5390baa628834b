#pragma once
// The write calls the file writes of this layer share (AtomicFileBatch, FileCopy), with the test
// seam that makes them fail as the system would (AtomicFileBatch::setWriteFaultForTesting).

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
    // The error a test made this operation on target fail with; 0: none.
    static int injectedFault(AtomicFileBatch::WriteFault::Operation operation, const std::string& target);
    static void setFault(const AtomicFileBatch::WriteFault& fault);
};

} // namespace platform
