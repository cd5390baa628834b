#pragma once
// A death test forks its child, and the child gets only the forking thread: a lock that another
// thread held at that moment (the address sanitizer's allocator, a thread pool's) stays held in
// the child for ever. A forked death test is sound only while the process has this one thread;
// the tests that fork assert it, and a test whose process runs threads kills a child started
// fresh instead (FreshChild).

#include <cstddef>
#include <filesystem>

inline std::size_t threadsOfThisProcess()
{
    std::size_t threads = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++threads;
    return threads;
}
