#include "ProjectJournal.h"

#include "platform/AtomicFileBatch.h"
#include "platform/ErrorText.h"
#include "platform/JournalKey.h"
#include "platform/MessageService.h"
#include "sonnwacht/data/CProjectParameters.h"
#include "sonnwacht/data/SonnwachtContext.h"

#include <sys/stat.h>

namespace {

// A project's batches change only its folder and its project file beside it; a journal that
// names anything else did not come from them (a copied or restored folder). Our journals are
// sealed with the user's own key, which no received project brings along.
platform::AtomicFileBatch::JournalScope scopeOf(const std::string& projectPath)
{
    std::string folder = projectPath;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return {folder, {folder + ".xmk"}, platform::JournalKey::ofUser()};
}

bool isThere(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

} // namespace

std::string ProjectJournal::Path()
{
    return SonnwachtContext::project().ProjectPath + "Batch.journal";
}

bool ProjectJournal::Attach(platform::AtomicFileBatch& batch)
{
    return batch.setJournal(Path(), scopeOf(SonnwachtContext::project().ProjectPath));
}

bool ProjectJournal::Recover()
{
    return RecoverIn(SonnwachtContext::project().ProjectPath);
}

bool ProjectJournal::IsLeftIn(const std::string& projectPath)
{
    const std::string journal = projectPath + "Batch.journal";
    // Whatever stands there, also a link that leads nowhere: recovery judges it.
    return !projectPath.empty() && (isThere(journal) || isThere(journal + ".pending"));
}

namespace {

using Recovery = platform::AtomicFileBatch::Recovery;

// Tells the user what became of the interrupted change of the project `name`.
void report(const Recovery& recovery, const std::string& name)
{
    if (recovery.outcome == Recovery::Outcome::Refused && recovery.keptInPlace) {
        platform::messageBox("Fehler!\n\nEine unterbrochene Änderung am Projekt\n\n" + name
                             + "\n\nkann nicht zu Ende geführt werden: ihr Journal nennt Dateien außerhalb des "
                               "Projektes. Es wurde nichts davon ausgeführt; das Journal kann nicht beiseitegelegt "
                               "werden und bleibt unter\n\n"
                             + recovery.place);
    } else if (recovery.outcome == Recovery::Outcome::Refused) {
        platform::messageBox("Fehler!\n\nEine unterbrochene Änderung am Projekt\n\n" + name
                             + "\n\nkann nicht zu Ende geführt werden: ihr Journal nennt Dateien außerhalb des "
                               "Projektes. Es wurde nichts davon ausgeführt; das Journal liegt nun unter\n\n"
                             + recovery.place);
    } else if (recovery.outcome == Recovery::Outcome::Failed && recovery.error != 0) {
        // The folder cannot be made durable: no change of the project may start.
        platform::messageBox("Fehler!\n\nIm Projekt\n\n" + name
                             + "\n\nkann nichts sicher gespeichert werden.\n\n"
                             + platform::ErrorText::folderAndCause(recovery.place, recovery.error)
                             + "\n\nEs wurde nichts geändert.");
    } else if (recovery.outcome == Recovery::Outcome::Failed) {
        platform::messageBox("Fehler!\n\nEine unterbrochene Änderung am Projekt\n\n" + name
                             + "\n\nkann nicht zu Ende geführt werden, weil im Ordner\n\n" + recovery.place
                             + "\n\nnicht geschrieben werden kann. Das Projekt wird erst wieder verwendet, wenn "
                               "die Änderung zu Ende geführt ist.");
    }
}

} // namespace

bool ProjectJournal::RecoverIn(const std::string& projectPath)
{
    if (projectPath.empty())
        return true;
    const platform::AtomicFileBatch::JournalScope scope = scopeOf(projectPath);
    const Recovery recovery = platform::AtomicFileBatch::recover(projectPath + "Batch.journal", scope);
    report(recovery, scope.folder.substr(scope.folder.find_last_of('/') + 1));
    return recovery.outcome != Recovery::Outcome::Failed;
}
