#include "JournaledDayEntry.h"

#include "ProjectJournal.h"

#include "platform/ErrorText.h"
#include "sonnwacht/data/CErtragFile.h"
#include "sonnwacht/data/SonnwachtContext.h"

#include <cerrno>
#include <filesystem>

namespace {

// The folder of path and its parents; on failure the error as the system gave it.
bool makeFolderOf(const std::string& path, JournaledDayEntry::Failure& failure)
{
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (!error && std::filesystem::is_directory(folder, error))
        return true;
    failure = {error ? error.value() : ENOTDIR, folder.string()};
    return false;
}

// A batch that holds the project folder makes the missing folders itself, through it.
bool stage(platform::AtomicFileBatch& batch, const std::string& path, std::string_view bytes,
           JournaledDayEntry::Failure& failure)
{
    if (!batch.holdsFolders() && !makeFolderOf(path, failure))
        return false;
    if (batch.stage(path, bytes))
        return true;
    failure = batch.lastFailure();
    return false;
}

} // namespace

bool JournaledDayEntry::Enter(const platform::DateTime& date, CErtragValues* values, const std::string& loggerPath,
                              std::string_view loggerBytes, const std::vector<FiledFile>& others, Failure* failure)
{
    Failure ignored;
    Failure& why = failure ? *failure : ignored;
    why = {};
    if (!SonnwachtContext::projectPathIsUsable())
        return false;
    platform::AtomicFileBatch batch;
    if (!ProjectJournal::Attach(batch)) {
        why = {EINVAL, ProjectJournal::Path()};
        return false;
    }
    if (!loggerPath.empty() && !stage(batch, loggerPath, loggerBytes, why))
        return false;
    if (!CErtragFile::UpdateDayValues(date, values, batch)) {
        why = batch.lastFailure();
        return false;
    }
    // A link in a file's place (a file the user shares with another tool) is beyond what the
    // project's journal may write through: that file is replaced on its own once the day is in,
    // through the link as it always was, as long as it stays in the data folder.
    std::vector<const FiledFile*> beyondJournal;
    for (const FiledFile& file : others) {
        if (stage(batch, file.path, file.bytes, why))
            continue;
        // A refused link (error 0) was told; the day goes in without that file.
        if (why.error == EINVAL || (why.error == ELOOP && why.path == file.path))
            beyondJournal.push_back(&file);
        else if (why.error != 0)
            return false;
    }
    why = {};
    if (!batch.commit()) {
        why = batch.lastFailure();
        return false;
    }
    for (const FiledFile* file : beyondJournal) {
        platform::AtomicFileBatch single;
        if (!stage(single, file->path, file->bytes, why) || !single.commit()) {
            if (why.path.empty())
                why = single.lastFailure();
            return why.error == 0;
        }
    }
    return true;
}

std::string JournaledDayEntry::FailureText(const Failure& failure)
{
    if (failure.path.empty() || failure.error == 0)
        return {};
    if (failure.error == ENOKEY)
        return ProjectJournal::KeyFailureText(failure);
    if (failure.error == EEXIST && failure.path == ProjectJournal::Path())
        return ProjectJournal::WaitingText();
    // The failure names a file, or a folder (one that could not be made or synced).
    return platform::ErrorText::folderAndCause(failure.path, failure.error);
}
