// The test build compiles the sources of a library or test program in batches of eight (one
// source file that includes them, cmake/UnityBuild.cmake). Two sources of one batch that define
// the same name for themselves (in an unnamed namespace, `static`, a constant) share it there: a
// class, variable or same-signature function fails to compile, but functions of different
// parameters become overloads of each other, and a call may silently take the other source's.
// The check reads the batches as CMake wrote them into the build tree and fails on every name two
// sources of one batch define, naming both places; such a source is compiled alone (the list in
// cmake/UnityBuild.cmake, with its reason) or the name is changed.
#include "InternalNames.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string namesOf(const std::string& source)
{
    std::string names;
    for (const InternalNames::Name& name : InternalNames::of(source))
        names += (names.empty() ? "" : " ") + name.qualified + "@" + std::to_string(name.line);
    return names;
}

TEST(InternalNames, AreFoundWhereverASourceKeepsThemToItself)
{
    const struct {
        const char* what;
        const char* source;
        const char* names; // qualified name @ line
    } cases[] = {
        {"functions, classes, aliases, variables and constants of an unnamed namespace",
         "namespace {\nint f(int a) { return a; }\nclass C { int g(); };\nstruct S;\nusing T = int;\n"
         "typedef long U;\nconst std::string kText = \"}\";\nstd::vector<int> v{1, 2};\nint (*p)(int);\n}\n",
         "f@2 C@3 S@4 T@5 U@6 kText@7 v@8 p@9"},
        {"inside named namespaces", "namespace a { namespace b::c {\nnamespace {\nvoid f();\n} } }\nnamespace {\nvoid f();\n}",
         "a::b::c::f@3 f@6"},
        {"static functions and variables at namespace scope",
         "static int f(int x) { return x; }\nnamespace n {\nstatic const char* p = 0;\n}\nint g();\nint h() { return 0; }",
         "f@1 n::p@3"},
        {"constants at namespace scope, not pointers to constants",
         "const int kA = 1;\nconstexpr std::string_view kB = \"b\";\nconst char* c = 0;\nextern const int kD;\n"
         "inline constexpr int kE = 5;",
         "kA@1 kB@2"},
        {"enumerations and their values", "namespace {\nenum Kind : int { kA = 0, kB = sizeof(int) };\nenum class E { x };\n}",
         "Kind@2 kA@2 kB@2 E@3"},
        {"templates and attributes", "namespace {\ntemplate <typename T, int N = (1 > 2)>\n[[nodiscard]] T f(T t) { return t; }\n}",
         "f@3"},
        {"a lambda and an initializer list", "namespace {\nauto f = [](int a) { return a; };\nconst int n[] = {1, 2};\nint g();\n}",
         "f@2 n@3 g@4"},
        {"comments, literals and preprocessor lines are no code",
         "// namespace { int a; }\n/* namespace {\nint b; } */\n#define X namespace { int c; }\n"
         "const char* s = \"namespace { int d; }\";\nchar q = '{';\nauto r = R\"x(namespace { int e; })x\";\n"
         "namespace {\nint f = 1'000;\n}",
         "f@9"},
        {"not: members defined outside their class, operators, tests, friends and using-declarations",
         "namespace {\nstruct A { int g(); friend void h(A); };\nint A::g() { return 0; }\n"
         "bool operator==(A, A) { return true; }\nusing std::string;\nTEST(A, B) { int x = 0; }\n"
         "INSTANTIATE_TEST_SUITE_P(A, B, ::testing::Values(1), [](int) { return 1; });\nint last;\n}",
         "A@2 last@8"},
        {"a constructor's member initializers in braces",
         "namespace {\nstruct B { B(); int a; int b; };\nB::B() : a(1), b{2} { int c{3}; }\nvoid after();\n}",
         "B@2 after@4"},
        {"a linkage block", "extern \"C\" {\nstatic int f();\nint g();\n}", "f@2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(namesOf(c.source), c.names) << c.what;
}

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The sources a batch file of CMake's includes, in their order.
std::vector<fs::path> sourcesOf(const fs::path& batch)
{
    std::vector<fs::path> sources;
    std::istringstream in(readFile(batch));
    const std::regex include(R"re(^#include "(.+)"\s*$)re");
    std::string line;
    std::smatch match;
    while (std::getline(in, line))
        if (std::regex_match(line, match, include))
            sources.emplace_back(match[1].str());
    return sources;
}

// GoogleTest's printer: each source overloads it for a parameter type of its own, on purpose (a
// call takes the overload of its argument's type, which no other source's converts to).
bool isOverloadedOnPurpose(const std::string& qualified)
{
    return qualified == "PrintTo";
}

// "<name> in <first source>:<line> and <second source>:<line>" for every name of the batch that
// two of its sources define.
std::vector<std::string> sharedNames(const std::vector<fs::path>& sources)
{
    struct Place {
        fs::path source;
        int line;
    };
    std::map<std::string, Place> first;
    std::vector<std::string> shared;
    for (const fs::path& source : sources) {
        std::map<std::string, int> own;
        for (const InternalNames::Name& name : InternalNames::of(readFile(source)))
            own.emplace(name.qualified, name.line);
        for (const auto& [name, line] : own) {
            if (isOverloadedOnPurpose(name))
                continue;
            const auto [at, isNew] = first.emplace(name, Place{source, line});
            if (!isNew)
                shared.push_back(name + " in " + at->second.source.string() + ":" + std::to_string(at->second.line) + " and "
                                 + source.string() + ":" + std::to_string(line));
        }
    }
    return shared;
}

TEST(UnityBatches, NoTwoSourcesOfABatchDefineOneInternalName)
{
    const fs::path buildFolder = SW_BUILD_DIR;
    if (!SW_UNITY_BUILD)
        GTEST_SKIP() << "sources are compiled one by one in this build";
    std::size_t batches = 0;
    std::vector<std::string> shared;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(buildFolder)) {
        const fs::path& path = entry.path();
        if (path.parent_path().filename() != "Unity" || path.extension() != ".cxx"
            || path.filename().string().rfind("unity_", 0) != 0)
            continue;
        ++batches;
        for (const std::string& name : sharedNames(sourcesOf(path)))
            shared.push_back(path.lexically_relative(buildFolder).string() + ": " + name);
    }
    EXPECT_GT(batches, 50u) << "the batches of " << buildFolder << " were not found";
    std::string list;
    for (const std::string& line : shared)
        list += line + "\n";
    EXPECT_TRUE(shared.empty()) << "Names two sources of one batch define (rename one, or compile the source alone "
                                   "in cmake/UnityBuild.cmake):\n"
                                << list;
}

// The list in cmake/UnityBuild.cmake gives each source compiled alone its reason on its line.
TEST(UnityBatches, EverySourceCompiledAloneSaysWhy)
{
    std::istringstream in(readFile(fs::path(SW_SOURCE_DIR) / "cmake" / "UnityBuild.cmake"));
    const std::regex entry(R"(^\s+([A-Za-z0-9_/.]+\.cpp)\)?\s*(#\s*\S.*)?$)");
    std::string line;
    bool inList = false;
    std::size_t sources = 0;
    while (std::getline(in, line)) {
        if (line.rfind("set(_sw_unity_alone", 0) == 0) {
            inList = true;
            continue;
        }
        std::smatch match;
        if (!inList || !std::regex_match(line, match, entry))
            continue;
        ++sources;
        EXPECT_TRUE(match[2].matched) << match[1] << " is compiled alone without a reason";
        EXPECT_TRUE(fs::exists(fs::path(SW_SOURCE_DIR) / match[1].str())) << match[1] << " does not exist";
        if (line.find(')') != std::string::npos)
            break;
    }
    EXPECT_GT(sources, 0u);
}

} // namespace
