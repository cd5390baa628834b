#pragma once
// The project's files as a batch will leave them: new contents and removals are kept in memory
// by path and read back in place of the files on disk, until commit() replaces them all in one
// journaled batch. Work that must change many files together (the meter adjustment and the
// recalculation that follows it) computes everything here first, so a failure leaves every file
// as it was and a kill leaves the old or the new state (see ProjectJournal).

#include "platform/AtomicFileBatch.h"
#include "platform/DateTime.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class CErtragValues;
class CWrDayData;

class StagedProjectFiles {
public:
    void write(const std::string& path, std::string bytes);
    // A file the batch may go without: when it cannot be replaced (a read-only file), commit
    // leaves it as it is and replaces the others.
    void writeIfReplaceable(const std::string& path, std::string bytes);
    void remove(const std::string& path);
    bool empty() const { return m_files.empty(); }
    std::size_t size() const { return m_files.size(); }

    // The bytes the batch leaves at path; false when the path will not (or does not) exist.
    bool read(const std::string& path, std::string& bytes) const;
    // True when path is written or removed by the batch.
    bool touches(const std::string& path) const { return m_files.count(path) != 0; }

    // The data files through the batch: false as their readers are for a missing file.
    bool readWrDay(const platform::DateTime& date, CWrDayData* record) const;
    bool readErtrag(const platform::DateTime& date, CErtragValues* values) const;

    // Replaces and removes every file in one batch journaled in the project folder. False when
    // a file cannot be staged (a read-only file, a full disk): then nothing has changed. Files
    // written with writeIfReplaceable that could not be staged are named in leftOut instead,
    // each with the error the batch gave for it.
    // failure receives the error and the file of the write that failed (as the batch gives them).
    bool commit(std::vector<platform::AtomicFileBatch::Failure>* leftOut = nullptr,
                platform::AtomicFileBatch::Failure* failure = nullptr) const;

private:
    // nullopt: the file is removed.
    std::map<std::string, std::optional<std::string>> m_files;
    std::set<std::string> m_optional;
};
