#include "LeftOverYieldReturn.h"

#include "platform/ErrorText.h"
#include "platform/HeldFolder.h"
#include "platform/MessageService.h"
#include "platform/Paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

using platform::FolderHandle;

namespace {

// Moves name from one folder to another, never over a file that appeared there meanwhile; 0 or
// the errno of the call that failed.
int moveWithoutReplacing(int fromFolder, int toFolder, const std::string& name)
{
    if (::renameat2(fromFolder, name.c_str(), toFolder, name.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL)
        return errno;
    // A file system without RENAME_NOREPLACE: a hard link is never made over another file either.
    if (::linkat(fromFolder, name.c_str(), toFolder, name.c_str(), 0) != 0)
        return errno;
    ::unlinkat(fromFolder, name.c_str(), 0);
    return 0;
}

// Anything in "Ertrag_tmp" that is neither a file nor a folder (a link, a FIFO) is removed
// itself, never followed.
void removeOdd(const FolderHandle& folder, const std::string& name)
{
    ::unlinkat(folder.fd(), name.c_str(), 0);
}

} // namespace

// A folder below the project folder that a file may go back to, opened (or made) only when one
// does.
struct LeftOverYieldReturn::Destination {
    Destination* parent = nullptr; // none: in the project folder
    std::string name;
    std::string place; // below the project folder, for the message
    bool tried = false;
    bool made = false;
    FolderHandle folder;
};

LeftOverYieldReturn::LeftOverYieldReturn(std::shared_ptr<const platform::HeldFolder> project)
    : m_held(std::move(project))
    , m_project(m_held->path() + "/")
{
}

LeftOverYieldReturn::LeftOverYieldReturn(const std::string& projectPath)
    : LeftOverYieldReturn(platform::HeldFolder::open(projectPath))
{
}

void LeftOverYieldReturn::giveBack()
{
    m_projectFolder = m_held->folder().duplicate();
    if (!m_projectFolder.isOpen())
        return;
    // Only a real folder "Ertrag_tmp" of the project is ours to give back.
    const FolderHandle aside = m_projectFolder.child("Ertrag_tmp");
    if (!aside.isOpen())
        return;
    m_place = m_projectFolder.place();
    Destination yield;
    yield.name = "Ertrag";
    yield.place = "Ertrag";
    for (const std::string& name : aside.names()) {
        switch (aside.kindOf(name)) {
        case FolderHandle::Kind::File: giveBackFile(aside, name, yield); break;
        case FolderHandle::Kind::Folder: giveBackYear(aside, name, yield); break;
        case FolderHandle::Kind::Missing: break;
        default: removeOdd(aside, name); break;
        }
    }
    // Folders made for files that then could not go back are not left empty.
    if (yield.made)
        ::unlinkat(m_projectFolder.fd(), "Ertrag", AT_REMOVEDIR);
    ::unlinkat(m_projectFolder.fd(), "Ertrag_tmp", AT_REMOVEDIR);
    if (m_filesLeft > 0 || m_foldersLeft > 0)
        tell();
}

// The files of a folder of "Ertrag_tmp" go to the folder of that name in "Ertrag"; a folder in
// it lies deeper than any day-yield file and stays. The emptied folder goes.
void LeftOverYieldReturn::giveBackYear(const FolderHandle& aside, const std::string& name, Destination& yield)
{
    const FolderHandle from = aside.child(name);
    if (!from.isOpen())
        return;
    Destination year;
    year.parent = &yield;
    year.name = name;
    year.place = yield.place + "/" + name;
    for (const std::string& entry : from.names()) {
        switch (from.kindOf(entry)) {
        case FolderHandle::Kind::File: giveBackFile(from, entry, year); break;
        case FolderHandle::Kind::Folder:
            m_refusals.push_back({year.place + "/" + entry, Refusal::Reason::TooDeep, 0});
            ++m_foldersLeft;
            break;
        case FolderHandle::Kind::Missing: break;
        default: removeOdd(from, entry); break;
        }
    }
    if (year.made)
        ::unlinkat(yield.folder.fd(), name.c_str(), AT_REMOVEDIR);
    ::unlinkat(aside.fd(), name.c_str(), AT_REMOVEDIR);
}

void LeftOverYieldReturn::giveBackFile(const FolderHandle& from, const std::string& name, Destination& to)
{
    if (!opened(to)) {
        ++m_filesLeft;
        return;
    }
    if (to.folder.kindOf(name) != FolderHandle::Kind::Missing) {
        // "Ertrag" holds the day already: the kept file is an older twin.
        ::unlinkat(from.fd(), name.c_str(), 0);
        return;
    }
    if (const int error = moveWithoutReplacing(from.fd(), to.folder.fd(), name)) {
        refuse(to.place + "/" + name, error);
        ++m_filesLeft;
        return;
    }
    // A link or FIFO swapped in for the file since it was looked at came along: it goes.
    if (to.folder.kindOf(name) != FolderHandle::Kind::File)
        ::unlinkat(to.folder.fd(), name.c_str(), 0);
}

// Opens the destination (making it when missing) in its parent; false, with the refusal noted
// once, when it is no real folder of the project.
bool LeftOverYieldReturn::opened(Destination& to)
{
    if (to.tried)
        return to.folder.isOpen();
    to.tried = true;
    if (to.parent && !opened(*to.parent))
        return false; // the refusal was noted for the parent
    const FolderHandle& parent = to.parent ? to.parent->folder : m_projectFolder;
    to.folder = parent.child(to.name);
    int error = to.folder.error();
    if (error == ENOENT) {
        if (::mkdirat(parent.fd(), to.name.c_str(), 0777) == 0) {
            to.made = true;
            to.folder = parent.child(to.name);
            error = to.folder.error();
        } else {
            error = errno;
        }
    }
    if (!to.folder.isOpen()) {
        refuse(to.place, error);
        return false;
    }
    // Opened without following a link, it lies in the project; checked as the journal rule does.
    if (!platform::Paths::isAtOrBelow(to.folder.place(), m_place)) {
        to.folder = FolderHandle();
        refuse(to.place, 0);
        return false;
    }
    return true;
}

// A place not used: a link or anything but a folder there (ELOOP, ENOTDIR, or error 0 for a
// folder leading out) is no real folder of the project, any other error is told as it is.
void LeftOverYieldReturn::refuse(const std::string& place, int error)
{
    if (error == 0 || error == ELOOP || error == ENOTDIR)
        m_refusals.push_back({place, Refusal::Reason::NotOfTheProject, 0});
    else
        m_refusals.push_back({place, Refusal::Reason::Failed, error});
}

void LeftOverYieldReturn::tell() const
{
    std::string reasons;
    const std::size_t shown = m_refusals.size() < 5 ? m_refusals.size() : 5;
    for (std::size_t i = 0; i < shown; ++i) {
        const Refusal& refusal = m_refusals[i];
        std::string why;
        switch (refusal.reason) {
        case Refusal::Reason::NotOfTheProject: why = "kein Ordner des Projektes (ein Verweis oder eine Datei)"; break;
        case Refusal::Reason::TooDeep: why = "tiefer als ein Jahresordner, dort liegen keine Ertrag-Dateien"; break;
        case Refusal::Reason::Failed: why = platform::ErrorText::german(refusal.error); break;
        }
        reasons += m_project + refusal.place + ": " + why + "\n";
    }
    if (m_refusals.size() > shown)
        reasons += "…\n";
    std::string left;
    if (m_filesLeft > 0)
        left = m_filesLeft == 1 ? "1 Ertrag-Datei" : std::to_string(m_filesLeft) + " Ertrag-Dateien";
    if (m_foldersLeft > 0)
        left += (left.empty() ? "" : " und ") + std::to_string(m_foldersLeft) + " Ordner";
    const bool one = m_filesLeft + m_foldersLeft == 1;
    const std::string count = (one ? "bleibt " : "bleiben ") + left + (one && m_foldersLeft == 1 ? ", den" : ", die");
    platform::messageBox("Achtung!\n\nIm Ordner\n\n" + m_project + "Ertrag_tmp\n\n" + count
                         + " eine frühere Version bei einer abgebrochenen Neuberechnung dort abgelegt hat. Sie "
                           "werden nur in Ordner des Projektes zurückgelegt; nicht verwendet wurde:\n\n"
                         + reasons + "\nDie Dateien bleiben, wo sie sind; das Projekt wird geöffnet.");
}
