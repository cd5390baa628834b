#pragma once
// Finishes what a journaled AtomicFileBatch left: reads its journal (or, where the journal never
// became durable, its list of temporaries), judges every line by the one path rule and by where
// the folder it names really lies, and only then acts, through the folders it judged.
//
// A journal holds, one per line and separated by tabs: "R", temporary, target (move the
// temporary over its target); "D", target (remove it); "P", folder, place (the folder of such
// lines lay, every link followed, at place outside the scope when the batch was written); then
// "S", seal, key identifier where the batch sealed it; and "END". The list of temporaries holds
// "T", temporary, and where sealed its own seal and the key identifier; before the first
// temporary of a folder behind a link leading out, "P", folder, place, seal, key identifier.
//
// A line whose folder lies outside the place of the scope's folder acts only under the seal of
// the key at hand, and only where its journal (or list) names the folder's place and the folder
// still lies there: a journal sent back with a link that now leads elsewhere does nothing, nor
// does one written while the folder lay inside and sent back through a link leading out. Earlier
// versions named no places; their journals and lists are refused behind such a link, never
// carried out somewhere the link may lead now.
//
// The journal and its list are read, set aside and removed through their folder, opened once (the
// scope's folder as its owner holds it, where it lies there), never by their path again.

#include "JournalFolders.h"
#include "JournalPathRule.h"

#include "platform/AtomicFileBatch.h"

#include <map>
#include <string>
#include <vector>

namespace platform {

class JournalRecovery {
public:
    JournalRecovery(std::string journalPath, const AtomicFileBatch::JournalScope& scope);

    // Finishes a journal within the rule, sets aside one that is not (Refused), keeps one that
    // waits for its key (KeyMissing).
    AtomicFileBatch::Recovery recover();
    // For the batch that wrote the journal: finishes it when it is judged within the rule, and
    // otherwise leaves it, untouched, for the next recovery (Failed).
    AtomicFileBatch::Recovery finishOwn();

    // The journal's list of temporaries, and the journal while it is written.
    static std::string pendingPath(const std::string& journal);
    static std::string unfinishedPath(const std::string& journal);

private:
    enum class Verdict {
        Inside,     // every line within the rule: carried out
        KeyMissing, // within the rule but for lines that need a seal under a key not at hand
        Foreign,    // a line outside the rule, or a seal that is not ours: set aside
    };
    enum class Seal { None, Ours, NotAtHand, Wrong };

    Verdict judge();
    Verdict judgeJournal();
    Verdict judgePending();
    Verdict judgeLine(bool within, const std::string& folder, Seal seal);
    // The folder of the journal, opened on first use; false when it cannot be.
    bool journalFolderOpen();
    // The lines of the file name beside the journal (none when it is not there); false when it
    // is there but no regular file within WholeFile's limit, or cannot be read.
    bool readLines(const std::string& name, std::vector<std::string>& lines);
    bool isThere(const std::string& name) const;
    // Moves the file at path out of the way under a free name of its own; empty when it cannot.
    std::string setAside(const std::string& path);
    Seal sealOf(const std::vector<std::string>& fields, std::size_t at, const std::string& text) const;
    AtomicFileBatch::Recovery finish();
    AtomicFileBatch::Recovery finishLines();
    AtomicFileBatch::Recovery removeTemporaries();
    AtomicFileBatch::Recovery removeJournal();

    std::string m_journal;
    std::string m_key;
    JournalPathRule m_rule;
    JournalFolders m_folders;
    std::shared_ptr<const HeldFolder> m_held;
    FolderHandle m_journalFolder;
    bool m_journalFolderTried = false;
    bool m_journalThere = false;
    std::vector<std::string> m_lines;   // the journal's, when it is there
    std::vector<std::string> m_pending; // the list of temporaries, when it is not
    std::map<std::string, std::string> m_places; // the journal's (or list's) "P" lines
    bool m_changed = false; // finishLines replaced or removed a file of the batch
};

} // namespace platform
