/*
 * Collects a batch of file changes in memory, keyed by path: new bytes, or nullopt for a removal,
 * plus a set of paths the batch may go without. The last write, writeIfReplaceable or remove for a
 * path decides both its contents and whether it is optional. read, readWrDay and readErtrag look
 * in the map first and go to disk only for paths the batch does not touch. commit attaches the
 * project journal to one AtomicFileBatch, stages every entry in path order and commits once.
 */
#include "StagedProjectFiles.h"

#include "ProjectJournal.h"

#include "platform/AtomicFileBatch.h"
#include "platform/WholeFile.h"
#include "sonnwacht/data/CErtragFile.h"
#include "sonnwacht/data/CErtragValues.h"
#include "sonnwacht/data/CWrDataFile.h"
#include "sonnwacht/data/CWrDayData.h"
#include "sonnwacht/data/SonnwachtContext.h"

#include <cerrno>
#include <filesystem>

void StagedProjectFiles::write(const std::string& path, std::string bytes)
{
    m_files[path] = std::move(bytes);
    // A plain write after writeIfReplaceable makes the path required again.
    m_optional.erase(path);
}

void StagedProjectFiles::writeIfReplaceable(const std::string& path, std::string bytes)
{
    m_files[path] = std::move(bytes);
    m_optional.insert(path);
}

void StagedProjectFiles::remove(const std::string& path)
{
    m_files[path] = std::nullopt;
    m_optional.erase(path);
}

bool StagedProjectFiles::read(const std::string& path, std::string& bytes) const
{
    const auto staged = m_files.find(path);
    if (staged != m_files.end()) {
        // A staged removal reads as missing even while the file still stands on disk.
        if (!staged->second)
            return false;
        bytes = *staged->second;
        return true;
    }
    platform::WholeFile file;
    if (!file.read(path))
        return false;
    bytes.assign(file.bytes());
    return true;
}

bool StagedProjectFiles::readWrDay(const platform::DateTime& date, CWrDayData* record) const
{
    const std::string path = CWrDataFile::PathOf(date);
    if (!touches(path))
        return CWrDataFile::Read(date, record);
    std::string bytes;
    return read(path, bytes) && CWrDataFile::ReadText(bytes, record);
}

bool StagedProjectFiles::readErtrag(const platform::DateTime& date, CErtragValues* values) const
{
    const std::string path = CErtragFile::PathOf(date);
    if (!touches(path))
        return CErtragFile::Read(date, values);
    std::string bytes;
    if (!read(path, bytes))
        return false;
    CErtragFile::ParseFileText(bytes, *values);
    return true;
}

bool StagedProjectFiles::commit(std::vector<platform::AtomicFileBatch::Failure>* leftOut,
                                platform::AtomicFileBatch::Failure* failure) const
{
    platform::AtomicFileBatch::Failure ignored;
    platform::AtomicFileBatch::Failure& why = failure ? *failure : ignored;
    // Cleared first, so an unusable project path returns false with an empty failure (error 0).
    why = {};
    if (!SonnwachtContext::projectPathIsUsable())
        return false;
    platform::AtomicFileBatch batch;
    if (!ProjectJournal::Attach(batch)) {
        // A failed Attach is reported as EINVAL on the journal's own path.
        why = {EINVAL, ProjectJournal::Path()};
        return false;
    }
    for (const auto& [path, bytes] : m_files) {
        // A new day-yield file may open its year's folder; an empty folder is no state. A batch
        // that holds the project folder makes it itself, through it.
        std::error_code ignoredError;
        if (bytes && !batch.holdsFolders())
            std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignoredError);
        const bool staged = bytes ? batch.stage(path, *bytes) : batch.stageRemoval(path);
        if (!staged && m_optional.count(path) != 0) {
            if (leftOut) {
                // The file gone without; for want of the key, the key file (as the failure names it).
                platform::AtomicFileBatch::Failure left = batch.lastFailure();
                if (left.error != ENOKEY)
                    left.path = path;
                leftOut->push_back(left);
            }
            // The optional file keeps its old contents, and the remaining entries are still
            // staged.
            continue;
        }
        if (!staged) {
            why = batch.lastFailure();
            // Returns before batch.commit is reached, so no staged file has replaced its target.
            return false;
        }
    }
    if (batch.commit())
        return true;
    why = batch.lastFailure();
    return false;
}
