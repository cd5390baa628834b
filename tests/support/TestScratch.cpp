/*
 * Builds the scratch folder of one test program. Abandoned folders from earlier programs are
 * removed, and a new one is made under TMPDIR (or /tmp) with home and tmp folders inside. The
 * environment is then pointed into it. m_valid is set only once all of this succeeded.
 */
#include "TestScratch.h"

#include "FreshChild.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string>

namespace {

std::string temporaryRoot()
{
    const char* base = std::getenv("TMPDIR");
    // Only an absolute TMPDIR is used; an unset, empty or relative one falls back to /tmp.
    return base && *base == '/' ? std::string(base) : std::string("/tmp");
}

bool makeFolder(const std::string& path, mode_t mode)
{
    // The chmod sets the exact mode, since the umask reduces the mode given to mkdir; a folder
    // that already exists makes this fail.
    return ::mkdir(path.c_str(), mode) == 0 && ::chmod(path.c_str(), mode) == 0;
}

} // namespace

TestScratch::TestScratch()
{
    if (FreshChild::isAnyChild()) {
        m_valid = true;
        return;
    }
    const std::string base = temporaryRoot();
    platform::ScratchFolder::removeAbandoned(base, kPrefix);
    m_folder = std::make_unique<platform::ScratchFolder>(base, kPrefix);
    const std::string root = m_folder->path();
    // An empty path means the folder could not be made, and m_valid stays false.
    if (root.empty())
        return;
    const std::string home = root + "/home";
    const std::string tmp = root + "/tmp";
    // Others pass through to the temporary folder, open to all like /tmp: the mail tests run
    // deliveries as nobody, whose files go there.
    m_valid = ::chmod(root.c_str(), 0711) == 0 && makeFolder(home, 0700) && makeFolder(tmp, 01777);
    if (!m_valid)
        return;
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    ::setenv("XDG_STATE_HOME", (home + "/.local/state").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
    ::setenv("TMPDIR", tmp.c_str(), 1);
    ::setenv(kVariable, root.c_str(), 1);
}
