/*
 * Runs each test against a Maildir profile named by kProfile, built in a fresh temporary folder.
 * SetUp registers the profile, gives it a send command and sends every trace line into m_trace.
 * TearDown logs off, disconnects and detaches that sink. Tests place fixture mails into new/ or
 * cur/ with deliver, get a call record from record, and check results with traced, isUnread and
 * the boxes that m_boxes records. The sink and the trace helpers share m_trace, so each of them
 * locks m_traceMutex before touching it.
 */
#pragma once
// A mail profile "Anlage" on a fresh Maildir, mail present, the debug trace captured and the
// message boxes scripted. Mails are delivered from the fixtures of tests/data/postfach.

#include "MaildirProfile.h"
#include "Postfach.h"

#include "platform/ScriptedMessageService.h"
#include "platform/Settings.h"
#include "platform/Trace.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

class PostfachFixture : public ::testing::Test {
protected:
    static constexpr const char* kProfile = "Anlage";

    void SetUp() override
    {
        // An invalid temporary folder stops the test here, before a profile is set up on a path
        // that does not exist.
        ASSERT_TRUE(m_temp.isValid());
        m_maildir = path("Maildir");
        setUpMaildirProfile(kProfile, m_maildir);
        platform::Settings("Postfach").setString(kProfile, "SendCommand", "sendmail -t -oi");
        platform::Trace::setEnabled(true);
        // The sink appends under the same lock that traced, traceText and clearTrace take, so a
        // query never reads the list while a line is being added.
        platform::Trace::setSink([this](const std::string& line) {
            std::lock_guard lock(m_traceMutex);
            m_trace.push_back(line);
        });
    }

    void TearDown() override
    {
        // A default record is enough to close whatever session a test left open, so the next test
        // starts without one; the results are ignored because there may be no session at all.
        CPostfach_PARAMETERS rec;
        Postfach_LogOff(&rec);
        Postfach_WS_DisconnectFromServer(&rec);
        // The sink is cleared before the fixture is destroyed, so no later trace line reaches
        // m_trace after it is gone.
        platform::Trace::setSink({});
        platform::Trace::setEnabled(false);
    }

    std::string path(const std::string& name) const { return m_temp.filePath(QString::fromStdString(name)).toStdString(); }

    // Joins the SW_TEST_DATA_DIR macro with the postfach folder, so names are relative to the
    // shared test data.
    static std::string fixture(const std::string& name) { return std::string(SW_TEST_DATA_DIR) + "/postfach/" + name; }

    // Reads the whole file as raw bytes; a file that cannot be opened gives an empty string, not
    // an error.
    static std::string bytesOf(const std::string& file)
    {
        std::ifstream in(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    static void writeFile(const std::string& file, const std::string& bytes)
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << bytes;
    }

    // Delivers a fixture as a mail of that delivery second; unread in new/, or in cur/ with flags.
    std::string deliver(const std::string& name, long seconds, bool unread = true, const std::string& flags = "S")
    {
        // For example, seconds 100 on the third delivery gives "100.M3P4711Q1.test"; the counter
        // keeps ids apart when two mails share a second.
        const std::string id = std::to_string(seconds) + ".M" + std::to_string(++m_count) + "P4711Q1.test";
        // Unread mails go to new/ without the ":2," part; read ones go to cur/ with it, e.g.
        // "100.M1P4711Q1.test:2,S" for the default flags.
        const std::string target = unread ? m_maildir + "/new/" + id : m_maildir + "/cur/" + id + ":2," + flags;
        writeFile(target, bytesOf(fixture(name)));
        return id;
    }

    CPostfach_PARAMETERS record() const
    {
        CPostfach_PARAMETERS rec;
        rec.strProfileName = kProfile;
        rec.strPassword = "";
        return rec;
    }

    // Each trace line is searched on its own, so text that spans two lines is not found.
    bool traced(const std::string& text)
    {
        std::lock_guard lock(m_traceMutex);
        for (const std::string& line : m_trace) {
            if (line.find(text) != std::string::npos)
                return true;
        }
        return false;
    }
    std::string traceText()
    {
        std::lock_guard lock(m_traceMutex);
        std::string all;
        for (const std::string& line : m_trace)
            all += line;
        return all;
    }
    void clearTrace()
    {
        std::lock_guard lock(m_traceMutex);
        m_trace.clear();
    }

    bool isUnread(const std::string& id) const
    {
        if (std::filesystem::exists(m_maildir + "/new/" + id))
            return true;
        for (const auto& file : std::filesystem::directory_iterator(m_maildir + "/cur")) {
            const std::string name = file.path().filename().string();
            // rfind at position 0 tests for the prefix "id:2,"; the flag search starts after those
            // id.size()+3 characters, so an S inside the id is not taken for the seen flag.
            if (name.rfind(id + ":2,", 0) == 0)
                return name.find('S', id.size() + 3) == std::string::npos;
        }
        // A mail in neither folder counts as not unread.
        return false;
    }

    QTemporaryDir m_temp;
    std::string m_maildir;
    // Holds the scripted message boxes for the test's lifetime; tests read what was shown through
    // count() and shown().
    platform::ScriptedMessageService::Guard m_boxes;
    int m_count = 0;
    std::mutex m_traceMutex;
    std::vector<std::string> m_trace;
};
