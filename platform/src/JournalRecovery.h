#pragma once
// Finishes what a journaled AtomicFileBatch left: reads its journal (or, where the journal never
// became durable, its list of temporaries), judges every line by the one path rule and by where
// the folder it names really lies, and only then acts, through the folders it judged.
//
// A journal holds, one per line and separated by tabs: "R", temporary, target (move the
// temporary over its target); "D", target (remove it); "P", folder, place (the folder of such
// lines lay, every link followed, at place outside the scope when the batch was written); then
// "S", seal, key identifier where the batch sealed it; and "END". The list of temporaries holds
// "T", temporary, and where sealed its own seal and the key identifier.
//
// A line whose folder lies outside the place of the scope's folder acts only under the seal of
// the key at hand, and, where its journal names the folder's place, only when the folder still
// lies there: a journal sent back with a link that now leads elsewhere does nothing. A removal
// behind such a link needs that place (earlier versions wrote none); a replacement and a
// temporary's removal act only on a temporary the batch itself named, and so only where that
// temporary stands.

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
    Verdict judgeLine(bool within, const std::string& folder, bool removal, Seal seal);
    Seal sealOf(const std::vector<std::string>& fields, std::size_t at, const std::string& text) const;
    AtomicFileBatch::Recovery finish();
    AtomicFileBatch::Recovery finishLines();
    AtomicFileBatch::Recovery removeTemporaries();
    AtomicFileBatch::Recovery removeJournal();

    std::string m_journal;
    std::string m_key;
    JournalPathRule m_rule;
    JournalFolders m_folders;
    bool m_journalThere = false;
    std::vector<std::string> m_lines;   // the journal's, when it is there
    std::vector<std::string> m_pending; // the list of temporaries, when it is not
    std::map<std::string, std::string> m_places; // the journal's "P" lines
};

} // namespace platform
