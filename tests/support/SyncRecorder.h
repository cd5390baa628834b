#pragma once
// Sees every fsync that platform::AtomicFileBatch makes while the recorder lives, to show that a
// replaced file is durable before its replacement is reported done: its new bytes were synced
// (in the temporary file, before the rename), and its folder was synced once the file held them
// (after the rename). One recorder at a time, on the thread that replaces.

#include "platform/AtomicFileBatch.h"
#include "platform/TextFile.h"

#include <map>
#include <string>
#include <vector>

class SyncRecorder {
public:
    // Targets whose folder syncs note what the target held at that moment.
    explicit SyncRecorder(std::vector<std::string> targets)
        : m_targets(std::move(targets))
    {
        current() = this;
        platform::AtomicFileBatch::setSyncHookForTesting(&SyncRecorder::note);
    }
    ~SyncRecorder()
    {
        platform::AtomicFileBatch::setSyncHookForTesting(nullptr);
        current() = nullptr;
    }
    SyncRecorder(const SyncRecorder&) = delete;
    SyncRecorder& operator=(const SyncRecorder&) = delete;

    // A file holding these bytes was synced.
    bool bytesSynced(const std::string& bytes) const
    {
        for (const std::string& synced : m_syncedFiles)
            if (synced == bytes)
                return true;
        return false;
    }
    // The target's folder was synced while the target held these bytes.
    bool folderSyncedHolding(const std::string& target, const std::string& bytes) const
    {
        const auto found = m_heldAtFolderSync.find(target);
        if (found == m_heldAtFolderSync.end())
            return false;
        for (const std::string& held : found->second)
            if (held == bytes)
                return true;
        return false;
    }
    std::size_t fileSyncs() const { return m_syncedFiles.size(); }

    static std::string folderOf(const std::string& path) { return path.substr(0, path.find_last_of('/')); }
    static std::string bytesOf(const std::string& path)
    {
        std::string bytes;
        platform::TextFile::readBytes(path, bytes);
        return bytes;
    }

private:
    static SyncRecorder*& current()
    {
        static SyncRecorder* recorder = nullptr;
        return recorder;
    }
    static void note(const std::string& path, bool isFolder)
    {
        SyncRecorder* self = current();
        if (!self)
            return;
        if (!isFolder) {
            self->m_syncedFiles.push_back(bytesOf(path));
            return;
        }
        for (const std::string& target : self->m_targets)
            if (folderOf(target) == path)
                self->m_heldAtFolderSync[target].push_back(bytesOf(target));
    }

    std::vector<std::string> m_targets;
    std::vector<std::string> m_syncedFiles;
    std::map<std::string, std::vector<std::string>> m_heldAtFolderSync;
};
