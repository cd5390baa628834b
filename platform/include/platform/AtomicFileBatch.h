#pragma once
// Replaces many files at once, each atomically: every new content is first written to a
// temporary file beside its target, all of them are made durable together, and only then
// does each replace its file. One journal commit serves the whole batch where one file at
// a time would cost one each; a failure before the replacing leaves every file as it was.

#include <string>
#include <string_view>
#include <vector>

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
    // Makes every staged file durable, then moves each over its target in staging order.
    // False at the first failure; targets already replaced stay replaced.
    bool commit();

private:
    struct Staged {
        std::string temporary;
        std::string target;
    };
    void discard();

    std::vector<Staged> m_staged;
};

} // namespace platform
