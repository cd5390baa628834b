#include "ProjectJournal.h"

#include "platform/AtomicFileBatch.h"
#include "platform/ErrorText.h"
#include "platform/HeldFolder.h"
#include "platform/JournalKey.h"
#include "platform/MessageService.h"
#include "sonnwacht/data/CProjectParameters.h"
#include "sonnwacht/data/SonnwachtContext.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// A project's batches change only its folder and its project file beside it; a journal that
// names anything else did not come from them (a copied or restored folder). Our journals are
// sealed with the user's own key, which no received project brings along.
platform::AtomicFileBatch::JournalScope scopeOf(const std::shared_ptr<const platform::HeldFolder>& project,
                                                const platform::JournalKey::Found& key)
{
    const std::string& folder = project->path();
    return {folder, {folder + ".xmk"}, key.key, key.path, project, key.problem};
}

bool isThere(const platform::HeldFolder& project, const char* name)
{
    struct stat info {};
    return ::fstatat(project.folder().fd(), name, &info, AT_SYMLINK_NOFOLLOW) == 0;
}

} // namespace

std::string ProjectJournal::Path()
{
    return SonnwachtContext::project().ProjectPath + "Batch.journal";
}

bool ProjectJournal::Attach(platform::AtomicFileBatch& batch)
{
    return batch.setJournal(Path(), scopeOf(SonnwachtContext::projectFolder(), platform::JournalKey::forSealing()));
}

namespace {

// Where the user reads what to do: the manual's section (Hilfe › Dokumentation) and the README's.
constexpr const char* kKeyHelp =
    "Was zu tun ist, beschreibt die Dokumentation (Hilfe › Dokumentation, Abschnitt \"Das Journal und sein "
    "Schlüssel\"; in der README unter \"The journal key\").";

} // namespace

std::string ProjectJournal::KeyFailureText(const platform::AtomicFileBatch::Failure& failure)
{
    // The cause the batch met: a key looked for again now may well be there (a placement that
    // failed once, say), and would tell nothing.
    return "Schlüsseldatei: " + failure.path + "\nGrund: "
        + (failure.cause.empty() ? std::string("Sie war beim Schreiben nicht verwendbar") : failure.cause)
        + ".\n\nOhne diesen Schlüssel wird nichts über eine Verknüpfung außerhalb des Projektes geschrieben "
          "(etwa in einen verknüpften Ordner \"Ertrag\"), weil eine unterbrochene Änderung dort sonst nicht "
          "zu Ende geführt werden könnte.\n\n" + std::string(kKeyHelp);
}

std::string ProjectJournal::WaitingText()
{
    std::string folder = SonnwachtContext::project().ProjectPath;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return "Ordner: " + folder + "\nGrund: Dort wartet eine unterbrochene Änderung am Projekt darauf, zu Ende geführt "
           "zu werden; sie wird vor jeder weiteren Änderung zu Ende geführt.";
}

bool ProjectJournal::Recover()
{
    // No project open (the record's default path): no project folder to finish anything in.
    if (!SonnwachtContext::projectPathIsUsable())
        return true;
    return RecoverIn(SonnwachtContext::projectFolder());
}

bool ProjectJournal::IsLeftIn(const platform::HeldFolder& project)
{
    // Whatever stands there, also a link that leads nowhere: recovery judges it.
    return project.isOpen() && (isThere(project, "Batch.journal") || isThere(project, "Batch.journal.pending"));
}

bool ProjectJournal::IsLeftIn(const std::string& projectPath)
{
    return !projectPath.empty() && IsLeftIn(*SonnwachtContext::openProjectFolder(projectPath));
}

namespace {

using Recovery = platform::AtomicFileBatch::Recovery;

// A recovery that failed after it had replaced or removed files of the change: said as it is, not
// as a change that did not happen.
std::string partlyDoneText()
{
    return "Ein Teil der unterbrochenen Änderung wurde dabei schon ausgeführt. Der Rest wartet und wird zu Ende "
           "geführt, sobald das möglich ist: beim nächsten Öffnen des Projektes und vor jeder weiteren Änderung.";
}

// Tells the user what became of the interrupted change of the project `name`.
void report(const Recovery& recovery, const std::string& name, const platform::JournalKey::Found& key)
{
    if (recovery.outcome == Recovery::Outcome::KeyMissing) {
        platform::messageBox(
            "Fehler!\n\nEine unterbrochene Änderung am Projekt\n\n" + name
            + "\n\nkann nicht zu Ende geführt werden: ihr Journal ist mit einem Schlüssel versiegelt, der nicht "
              "vorliegt. Die Schlüsseldatei\n\n"
            + key.path + "\n\n"
            + (key.key.empty() ? "ist nicht verwendbar: " + key.problem + "."
                               : std::string("enthält einen anderen Schlüssel."))
            + "\n\nBitte stellen Sie die Schlüsseldatei wieder her, mit der die Änderung begonnen wurde (etwa aus "
              "einer Sicherung oder mit der früheren Einstellung von HOME und XDG_CONFIG_HOME), und öffnen Sie das "
              "Projekt erneut. Bis dahin wird nichts davon ausgeführt, das Projekt wird nicht verwendet, und das "
              "Journal bleibt unter\n\n"
            + recovery.place
            + "\n\nStammt das Projekt von jemand anderem, ist es keine Änderung von Ihnen, und das Journal kann "
              "gelöscht werden.");
        return;
    }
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
    } else if (recovery.outcome == Recovery::Outcome::Failed && recovery.syncFailed) {
        // The folder cannot be made durable: no change of the project may start.
        platform::messageBox("Fehler!\n\nIm Projekt\n\n" + name
                             + "\n\nkann nichts sicher gespeichert werden.\n\n"
                             + platform::ErrorText::folderAndCause(recovery.place, recovery.error) + "\n\n"
                             + (recovery.partlyDone ? partlyDoneText() : std::string("Es wurde nichts geändert.")));
    } else if (recovery.outcome == Recovery::Outcome::Failed) {
        platform::messageBox("Fehler!\n\nEine unterbrochene Änderung am Projekt\n\n" + name
                             + "\n\nkann nicht zu Ende geführt werden, weil im Ordner\n\n" + recovery.place
                             + "\n\nnicht geschrieben werden kann. Das Projekt wird erst wieder verwendet, wenn "
                               "die Änderung zu Ende geführt ist."
                             + (recovery.error != 0 ? "\n\nGrund: " + platform::ErrorText::german(recovery.error) + "."
                                                    : std::string())
                             + (recovery.partlyDone ? "\n\n" + partlyDoneText() : std::string()));
    }
}

} // namespace

bool ProjectJournal::RecoverIn(const std::string& projectPath)
{
    if (projectPath.empty())
        return true;
    return RecoverIn(SonnwachtContext::openProjectFolder(projectPath));
}

bool ProjectJournal::RecoverIn(const std::shared_ptr<const platform::HeldFolder>& project)
{
    // The key is only read here, never made: a journal sealed with a key that is lost waits for
    // that key, which a fresh one in its place would make unverifiable for good.
    const platform::JournalKey::Found key = platform::JournalKey::forChecking();
    const platform::AtomicFileBatch::JournalScope scope = scopeOf(project, key);
    const Recovery recovery = platform::AtomicFileBatch::recover(scope.folder + "/Batch.journal", scope);
    report(recovery, scope.folder.substr(scope.folder.find_last_of('/') + 1), key);
    return recovery.outcome != Recovery::Outcome::Failed && recovery.outcome != Recovery::Outcome::KeyMissing;
}
