// The helper library's state exists once in the process: a folder protected through the
// program's code is protected for every library's code, and the other way round.
#include "SharedStateProbe.h"

#include "CKel_Standard1.h"

#include "platform/ScriptedMessageService.h"

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Pairs a description with a protect call and a delete call, each taken from a different side of a
// library boundary.
struct Crossing {
    const char* name;
    std::function<void(const std::string&)> protect;
    std::function<bool(const std::string&)> remove;
};

// The same two calls as the probe library's, made here from the test program's own code.
void protectHere(const std::string& folder) { CKel_Standard1::SetProtectedFolders({folder}); }
bool deleteHere(const std::string& folder) { return CKel_Standard1::DeleteFolder(folder, true, true); }

}

TEST(SharedStateTest, AFolderProtectedOnOneSideOfALibraryIsProtectedOnTheOther)
{
    // Each crossing protects the folder on one side and tries to delete it from the other,
    // covering both directions.
    const Crossing crossings[] = {
        {"protected by the program, deleted by a library", protectHere, sharedstate_probe::deleteFolder},
        {"protected by a library, deleted by the program", sharedstate_probe::protectFolder, deleteHere},
    };
    for (const Crossing& crossing : crossings) {
        // A fresh temporary folder per crossing, so a folder deleted by mistake in one pass cannot
        // affect the next.
        QTemporaryDir dir;
        // Captures the message boxes shown during this pass; the refused deletion must show
        // exactly one.
        platform::ScriptedMessageService::Guard boxes;
        const fs::path data = fs::path(dir.path().toStdString()) / "Data";
        fs::create_directories(data / "Projekte");
        // A file inside the folder makes a deletion visible: it must still exist after the refused
        // call.
        std::ofstream(data / "Projekte" / "Dach.xmk") << "x";

        crossing.protect((data / "Projekte").string());
        EXPECT_FALSE(crossing.remove((data / "Projekte").string())) << crossing.name;
        EXPECT_TRUE(fs::exists(data / "Projekte" / "Dach.xmk")) << crossing.name;
        EXPECT_EQ(boxes->count(), 1u) << crossing.name;
        // Both sides clear the protected list, so the next crossing starts with nothing protected
        // whichever side's state is in use.
        CKel_Standard1::SetProtectedFolders({});
        sharedstate_probe::protectFolder("");
    }
}
