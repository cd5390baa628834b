#include "ProjectJournal.h"

#include "platform/AtomicFileBatch.h"
#include "sonnwacht/data/CProjectParameters.h"
#include "sonnwacht/data/SonnwachtContext.h"

#include <unistd.h>

std::string ProjectJournal::Path()
{
    return SonnwachtContext::project().ProjectPath + "Batch.journal";
}

bool ProjectJournal::Recover()
{
    return RecoverIn(SonnwachtContext::project().ProjectPath);
}

bool ProjectJournal::IsLeftIn(const std::string& projectPath)
{
    const std::string journal = projectPath + "Batch.journal";
    return !projectPath.empty()
        && (::access(journal.c_str(), F_OK) == 0 || ::access((journal + ".pending").c_str(), F_OK) == 0);
}

bool ProjectJournal::RecoverIn(const std::string& projectPath)
{
    if (projectPath.empty())
        return true;
    return platform::AtomicFileBatch::recover(projectPath + "Batch.journal");
}
