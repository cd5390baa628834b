#include "JournaledDayEntry.h"

#include "ProjectJournal.h"

#include "platform/AtomicFileBatch.h"
#include "platform/Paths.h"
#include "sonnwacht/data/CErtragFile.h"
#include "sonnwacht/data/SonnwachtContext.h"

#include <filesystem>

bool JournaledDayEntry::Enter(const platform::DateTime& date, CErtragValues* values, const std::string& loggerPath,
                              std::string_view loggerBytes)
{
    if (!SonnwachtContext::projectPathIsUsable())
        return false;
    platform::AtomicFileBatch batch;
    if (!ProjectJournal::Attach(batch))
        return false;
    if (!loggerPath.empty()) {
        const std::string folder = std::filesystem::path(loggerPath).parent_path().string();
        if (!platform::Paths::createFolder(folder) || !batch.stage(loggerPath, loggerBytes))
            return false;
    }
    return CErtragFile::UpdateDayValues(date, values, batch) && batch.commit();
}
