// Keeps the layering of the source tree: a file includes files of its own folder and of lower
// floors only, never of a higher floor nor of a sibling on its own floor. The floors are read from
// the layer picture in docs/architecture.md, so the picture and this check cannot drift apart.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A floor number and a folder path relative to the source root, as read from the layer picture.
struct Layer {
    int floor = 0;
    std::string folder;
};

// The including file, the name as written in the include, and the first file it resolved to.
struct Violation {
    std::string file;
    std::string include;
    std::string target;
};

// The first fenced block after the heading "## Layers": lines of "<floor> <folder> <text>".
std::vector<Layer> readLayers(const fs::path& doc)
{
    // A missing document yields no layers.
    std::ifstream in(doc);
    std::string line;
    bool inSection = false;
    bool inBlock = false;
    std::vector<Layer> layers;
    // A row is a floor number, then a folder of lowercase letters and slashes, then whitespace. "
    // 2  top    the program" gives {2, "top"}.
    const std::regex row(R"(^\s*(\d+)\s+([a-z][a-z/]*)\s)");
    while (std::getline(in, line)) {
        if (!inSection) {
            // Lines are skipped until one equals "## Layers" exactly.
            inSection = line == "## Layers";
            continue;
        }
        // The first fence opens the block and the next one ends the reading, so later blocks are
        // never read.
        if (line.rfind("```", 0) == 0) {
            if (inBlock)
                break;
            inBlock = true;
            continue;
        }
        std::smatch m;
        if (inBlock && std::regex_search(line, m, row))
            layers.push_back({std::stoi(m[1]), m[2]});
    }
    return layers;
}

class IncludeOrder {
public:
    IncludeOrder(fs::path root, std::vector<Layer> layers)
        : m_root(std::move(root)), m_layers(std::move(layers))
    {
        for (const Layer& layer : m_layers)
            indexFolder(layer.folder);
    }

    std::vector<Violation> violations() const
    {
        std::vector<Violation> found;
        // Only files owned by a listed layer are checked, so own is never null in checkFile.
        for (const auto& [file, folder] : m_owner)
            checkFile(file, folder, found);
        return found;
    }

private:
    // The layer a path belongs to: the longest listed folder it lies in.
    const Layer* layerOf(const std::string& path) const
    {
        const Layer* best = nullptr;
        for (const Layer& layer : m_layers) {
            // The longest prefix wins: "sonnwacht/data/x.cpp" belongs to "sonnwacht/data" even
            // when "sonnwacht" is also listed.
            if (path.rfind(layer.folder + "/", 0) == 0
                && (!best || layer.folder.size() > best->folder.size()))
                best = &layer;
        }
        return best;
    }

    void indexFolder(const std::string& folder)
    {
        const fs::path dir = m_root / folder;
        if (!fs::is_directory(dir))
            return;
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp" && ext != ".c"))
                continue;
            // Generic paths use "/" so they compare against the folder prefixes on every platform.
            const std::string rel = fs::relative(entry.path(), m_root).generic_string();
            const Layer* layer = layerOf(rel);
            // A file is claimed only by the folder being indexed when that folder is its own
            // layer. An outer folder therefore does not also claim the files of a nested listed
            // folder.
            if (layer && layer->folder == folder) {
                m_owner[rel] = layer;
                m_byName[entry.path().filename().string()].push_back(rel);
            }
        }
    }

    // Every file of ours an include may name: the path beside the including file, and every
    // file whose path ends with the included one (include folders differ from part to part).
    std::vector<std::string> candidates(const std::string& file, const std::string& include) const
    {
        std::vector<std::string> found;
        const std::string beside
            = (fs::path(file).parent_path() / include).lexically_normal().generic_string();
        if (m_owner.count(beside))
            found.push_back(beside);
        const auto named = m_byName.find(fs::path(include).filename().string());
        if (named == m_byName.end())
            return found;
        for (const std::string& path : named->second) {
            // A suffix must start after a "/". "base/Api.h" matches "base/include/base/Api.h", but
            // not a path ending in "xbase/Api.h".
            if (path == include
                || (path.size() > include.size()
                    && path.compare(path.size() - include.size(), include.size(), include) == 0
                    && path[path.size() - include.size() - 1] == '/'))
                found.push_back(path);
        }
        return found;
    }

    void checkFile(const std::string& file, const Layer* own, std::vector<Violation>& found) const
    {
        std::ifstream in(m_root / file);
        std::string line;
        while (std::getline(in, line)) {
            const std::string include = includedName(line);
            if (include.empty())
                continue;
            const std::vector<std::string> targets = candidates(file, include);
            if (targets.empty())
                continue; // not ours: Qt, the C++ library, a system header
            bool allowed = false;
            // The include is allowed if any of its candidates is in the same layer or on a lower
            // floor. "Same.h" from left resolves to both left/Same.h and right/Same.h, and passes
            // through the first.
            for (const std::string& target : targets) {
                const Layer* layer = m_owner.at(target);
                allowed = allowed || layer == own || layer->floor < own->floor;
            }
            if (!allowed)
                found.push_back({file, include, targets.front()});
        }
    }

    // The name in an `#include "…"` or `#include <…>` line, else empty.
    static std::string includedName(const std::string& line)
    {
        std::size_t at = line.find_first_not_of(" \t");
        if (at == std::string::npos || line[at] != '#')
            return {};
        // Spaces may come before and after the "#", so "  #  include <Top.h>" yields "Top.h".
        at = line.find_first_not_of(" \t", at + 1);
        if (at == std::string::npos || line.compare(at, 7, "include") != 0)
            return {};
        at = line.find_first_not_of(" \t", at + 7);
        if (at == std::string::npos || (line[at] != '"' && line[at] != '<'))
            return {};
        const std::size_t end = line.find(line[at] == '"' ? '"' : '>', at + 1);
        // An unclosed name yields an empty string, so the line is skipped.
        return end == std::string::npos ? std::string() : line.substr(at + 1, end - at - 1);
    }

    fs::path m_root;
    std::vector<Layer> m_layers;
    std::map<std::string, const Layer*> m_owner; // file → its layer
    std::map<std::string, std::vector<std::string>> m_byName; // file name → files of that name
};

std::string describe(const std::vector<Violation>& violations)
{
    std::ostringstream text;
    for (const Violation& v : violations)
        text << v.file << " includes \"" << v.include << "\" (" << v.target << ")\n";
    return text.str();
}

void writeFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    // The temporary stream writes and closes at the end of this statement.
    std::ofstream(path) << text;
}

} // namespace

TEST(IncludeOrder, TheLayerPictureListsEveryPartOnce)
{
    const std::vector<Layer> layers = readLayers(fs::path(SW_SOURCE_DIR) / "docs/architecture.md");
    std::vector<std::string> folders;
    for (const Layer& layer : layers)
        folders.push_back(layer.folder);
    std::sort(folders.begin(), folders.end());
    // Sorted names without an equal neighbour mean that every folder is listed once.
    EXPECT_EQ(std::adjacent_find(folders.begin(), folders.end()), folders.end());
    for (const char* part : {"platform", "common", "elements", "tafelix", "plotwerk", "dialdeck",
                             "simgate", "postfach", "webpane", "pickwerk", "layoutor", "stampfix",
                             "sonnwacht/data", "sonnwacht/charts", "sonnwacht/jobs",
                             "sonnwacht/shell"})
        EXPECT_TRUE(std::binary_search(folders.begin(), folders.end(), part)) << part;
}

TEST(IncludeOrder, NoFileIncludesAHigherFloorOrASibling)
{
    const fs::path root(SW_SOURCE_DIR);
    const std::vector<Layer> layers = readLayers(root / "docs/architecture.md");
    // Asserted, so a missing or unparsed picture fails instead of passing with nothing to check.
    ASSERT_FALSE(layers.empty());
    const std::vector<Violation> violations = IncludeOrder(root, layers).violations();
    EXPECT_TRUE(violations.empty()) << describe(violations);
}

// The check itself, on a small tree: floor 0 "base", floor 1 "left" and "right", floor 2 "top".
TEST(IncludeOrder, FindsUpwardAndSidewaysIncludesOnly)
{
    // The process id keeps the trees of concurrent runs apart.
    const fs::path root = fs::temp_directory_path() / ("sw-include-order-" + std::to_string(::getpid()));
    fs::remove_all(root);
    writeFile(root / "docs/architecture.md",
              "# A\n\n## Layers\n\n```\n 2  top    the program\n 1  left   one library\n"
              " 1  right  another\n 0  base   the floor\n```\n");
    writeFile(root / "base/Base.h", "#pragma once\n");
    writeFile(root / "base/include/base/Api.h", "#pragma once\n");
    writeFile(root / "left/Same.h", "#pragma once\n");
    writeFile(root / "right/Same.h", "#pragma once\n");
    writeFile(root / "right/Right.h", "#pragma once\n");
    writeFile(root / "top/Top.h", "#pragma once\n");
    writeFile(root / "left/Left.cpp",
              "#include \"Base.h\"\n#include \"base/Api.h\"\n#include \"Same.h\"\n"
              "#include <vector>\n#include \"Right.h\"\n");
    writeFile(root / "base/Base.cpp", "#include \"Base.h\"\n  #  include <Top.h>\n");
    writeFile(root / "top/Top.cpp", "#include \"../left/Same.h\"\n#include \"Right.h\"\n");

    const std::vector<Violation> violations
        = IncludeOrder(root, readLayers(root / "docs/architecture.md")).violations();
    // The tree is removed before the expectations, so a failure does not leave it behind.
    fs::remove_all(root);

    std::vector<std::string> seen;
    for (const Violation& v : violations)
        seen.push_back(v.file + " -> " + v.include);
    std::sort(seen.begin(), seen.end());
    // Trace: in Left.cpp, Base.h and base/Api.h are lower and Same.h resolves to its own
    // left/Same.h, but Right.h is a sibling. Base.cpp reaches up to floor 2. Both includes in
    // Top.cpp point lower, and <vector> is none of ours.
    EXPECT_EQ(seen, (std::vector<std::string>{"base/Base.cpp -> Top.h", "left/Left.cpp -> Right.h"}))
        << describe(violations);
}
