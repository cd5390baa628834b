#pragma once
// The scratch folder of one test program: "$TMPDIR/sonnwachttest-XXXXXX" with a home and a
// temporary folder, and HOME, the XDG folders and TMPDIR pointing into it, so nothing a test
// or a program it starts writes lands in the real home or beside the real temporary files.
// Made by the test main before anything else runs and removed with everything in it at the end;
// the folders of killed test programs (held by no process any more) go at the next start.
//
// The child of a kill test (FreshChild) keeps its parent's: it shares the parent's home, and
// with it the user's journal key.

#include "platform/ScratchFolder.h"

#include <memory>

class TestScratch {
public:
    TestScratch();
    TestScratch(const TestScratch&) = delete;
    TestScratch& operator=(const TestScratch&) = delete;

    // False when no folder could be made: the program must not run its tests then.
    bool isValid() const { return m_valid; }

    static constexpr const char* kPrefix = "sonnwachttest";
    // Names the folder, for the few tests that judge the way to their own files.
    static constexpr const char* kVariable = "SW_TEST_SCRATCH";

private:
    std::unique_ptr<platform::ScratchFolder> m_folder;
    bool m_valid = false;
};
