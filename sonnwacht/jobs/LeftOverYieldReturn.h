#pragma once
// Gives back the day-yield files an earlier version's killed recalculation left in "Ertrag_tmp"
// (it kept the old files there and moved each back when its day came): each goes to the same
// place below "Ertrag" where "Ertrag" lacks it; an older twin of a file "Ertrag" holds goes.
// Day-yield files lie in the year folders of "Ertrag" ("Ertrag/<year>/<file>"), so only the
// files of "Ertrag_tmp" and of its folders go back; a folder below one of its folders stays
// where it is, unlooked into, and is named. The walk thus takes time in proportion to those two
// levels and a few descriptors, however deep a folder chain in "Ertrag_tmp" goes.
//
// A project may come from someone else with links anywhere on that way ("Ertrag" itself, a year
// folder, leading into the user's home or into another project). A file goes back only into a
// real folder of the project: every folder on the way is opened from the project folder without
// following a link (a missing one is made there), and must then lie, every link followed, within
// the project folder's own place. A file whose place is anything else stays in "Ertrag_tmp", and
// one message names what stayed and why; the project still opens. Links and other odd entries in
// "Ertrag_tmp" are removed themselves, never followed.

#include "platform/FolderHandle.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {
class HeldFolder;
}

class LeftOverYieldReturn {
public:
    // The project folder as held since the project's open.
    explicit LeftOverYieldReturn(std::shared_ptr<const platform::HeldFolder> project);
    // The project folder at projectPath (ending with "/"), opened here once.
    explicit LeftOverYieldReturn(const std::string& projectPath);

    // Gives the files back and removes "Ertrag_tmp" when nothing of it stays. Tells the user once
    // about what stays.
    void giveBack();

    // What stayed behind: the places below the project folder that were not used, and why.
    struct Refusal {
        enum class Reason {
            NotOfTheProject, // no real folder of the project (a link, a file, or leading out)
            TooDeep,         // below a year folder, where no day-yield file lies
            Failed,          // a call failed with error
        };
        std::string place;
        Reason reason = Reason::NotOfTheProject;
        int error = 0;
    };
    const std::vector<Refusal>& refusals() const { return m_refusals; }
    int filesLeft() const { return m_filesLeft; }
    int foldersLeft() const { return m_foldersLeft; }

private:
    struct Destination;
    void giveBackYear(const platform::FolderHandle& aside, const std::string& name, Destination& yield);
    void giveBackFile(const platform::FolderHandle& from, const std::string& name, Destination& to);
    bool opened(Destination& to);
    void refuse(const std::string& place, int error);
    void tell() const;

    std::shared_ptr<const platform::HeldFolder> m_held;
    std::string m_project;
    std::string m_place; // the project folder, every link followed
    platform::FolderHandle m_projectFolder;
    std::vector<Refusal> m_refusals;
    int m_filesLeft = 0;
    int m_foldersLeft = 0;
};
