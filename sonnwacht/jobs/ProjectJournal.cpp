#include "ProjectJournal.h"

#include "platform/AtomicFileBatch.h"
#include "sonnwacht/data/CProjectParameters.h"
#include "sonnwacht/data/SonnwachtContext.h"

std::string ProjectJournal::Path()
{
    return SonnwachtContext::project().ProjectPath + "Batch.journal";
}

bool ProjectJournal::Recover()
{
    return RecoverIn(SonnwachtContext::project().ProjectPath);
}

bool ProjectJournal::RecoverIn(const std::string& projectPath)
{
    if (projectPath.empty())
        return true;
    return platform::AtomicFileBatch::recover(projectPath + "Batch.journal");
}
