/*
 * Each test gets a fresh temporary root holding Projekte/Anlage/ and Programm/. SetUp fills the
 * host block with the Programm folder and the app name, and the project block with the Projekte
 * folder and the project name. It then hands both blocks to one FileLocations, so every path the
 * code under test builds lands inside that root. Helpers write files atomically, read them back,
 * load reference files from the test data tree and set modification times. TearDown clears any
 * fixed clock a test has set.
 */
#pragma once
// A project folder in a temporary directory, the main window's host and project blocks that
// point at it, and a scripted message service that records every box.

#include "BufferingIndicator.h"
#include "CLayoutor_PARAMETERS.h"
#include "FileLocations.h"

#include "platform/Clock.h"
#include "platform/ScriptedMessageService.h"
#include "platform/TextFile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

// Records what a file object shows while it buffers.
class RecordingIndicator : public layoutor::BufferingIndicator {
public:
    // captions[i] and shown[i] come from the same call, so the two vectors always have the same
    // length.
    void begin(const std::string& caption, bool showProgress) override
    {
        captions.push_back(caption);
        shown.push_back(showProgress);
    }
    void setPosition(int percent) override { positions.push_back(percent); }
    void end() override { ++ends; }

    std::vector<std::string> captions;
    std::vector<bool> shown;
    std::vector<int> positions;
    int ends = 0;
};

class LayoutorFileFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The trailing slash lets the folder names below be appended directly.
        m_root = m_dir.path().toStdString() + "/";
        std::filesystem::create_directories(m_root + "Projekte/Anlage");
        std::filesystem::create_directories(m_root + "Programm");
        m_host.chSettingsFolder = m_root + "Programm/";
        m_host.pszAppName = "Sonnwacht";
        m_project.chProjectFolder = m_root + "Projekte/";
        m_project.chProjectName = "Anlage";
        // Both blocks are filled before they are handed over.
        m_locations.SetBlocks(&m_host, &m_project);
    }
    void TearDown() override { platform::Clock::clearFixed(); }

    std::string projectFolder() const { return m_root + "Projekte/Anlage/"; }
    std::string settingsFolder() const { return m_root + "Programm/"; }

    static void writeBytes(const std::string& path, const std::string& bytes)
    {
        // A failed write is a fatal failure that names the path. It returns from this helper only,
        // not from the calling test.
        ASSERT_TRUE(platform::TextFile::replaceAtomically(path, bytes)) << path;
    }
    static std::string readBytes(const std::string& path)
    {
        std::string bytes;
        // A failed read is only a non-fatal failure, so the test goes on with what was read.
        EXPECT_TRUE(platform::TextFile::readBytes(path, bytes)) << path;
        return bytes;
    }
    static std::string fixture(const std::string& name)
    {
        return readBytes(std::string(SW_TEST_DATA_DIR) + "/layoutor/" + name);
    }

    // Sets the file's modification time and moves the clock well past it, so that buffered
    // reads may build their buffer.
    static void ageFile(const std::string& path, int secondsAgo)
    {
        // With secondsAgo 30 the modification time becomes 30 s before now on the file system's
        // own clock; the fixture's Clock is not touched.
        const auto now = std::filesystem::file_time_type::clock::now();
        std::filesystem::last_write_time(path, now - std::chrono::seconds(secondsAgo));
    }
    static void keepTime(const std::string& path, std::filesystem::file_time_type time)
    {
        // This restores a time taken earlier, for example one read with last_write_time before the
        // file was rewritten.
        std::filesystem::last_write_time(path, time);
    }

    std::vector<std::string> messages()
    {
        std::vector<std::string> texts;
        for (const auto& shown : m_messages->shown())
            texts.push_back(shown.text);
        return texts;
    }

    // An effective user id of 0 means permission bits are not enforced for this process.
    static bool runningAsRoot() { return ::geteuid() == 0; }

    QTemporaryDir m_dir;
    std::string m_root;
    CLayoutor_PARAMETERS m_host;
    CLayoutor_PARAMETERS m_project;
    layoutor::FileLocations m_locations;
    platform::ScriptedMessageService::Guard m_messages;
};
