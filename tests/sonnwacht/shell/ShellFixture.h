#pragma once
// A run tree ".../Sonnwacht/bin" with the shipped pages in a temporary folder, the process's
// working folder set to it, Today fixed to 9 January 2006 noon, the recent-file list empty and
// the application started against the recording Layoutor double. withDemo builds the demo
// project (with the generator's 40 days) in ".../Sonnwacht/Data" first. The fresh child of a
// kill test (FreshChild) takes its parent's run tree and demo project instead.

#include "FreshChild.h"
#include "LayoutorDouble.h"

#include "sonnwacht/shell/CSonnwachtApp.h"

#include "platform/ScriptedMessageService.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>

class ShellFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Set before SetUp runs (in the test class's constructor).
    bool m_withDemo = false;

    std::string binFolder() const { return m_root + "/Sonnwacht/bin"; }
    std::string dataFolder() const { return m_root + "/Sonnwacht/Data"; }
    std::string windowTitle() const;
    std::vector<std::string> messages() const;
    // Opens a project through "Ö&ffnen..." with the given answer of the file dialog.
    void openThroughDialog(const std::string& path);
    // Runs the current test again as its fresh child in this run tree (FreshChild); the child
    // opens the project itself, so close it first.
    FreshChild::Ending runFreshChild() const;

    QTemporaryDir m_dir;
    std::string m_root;
    std::string m_demoPath;
    std::string m_previousFolder;
    std::unique_ptr<platform::ScriptedMessageService::Guard> m_messages;
    std::unique_ptr<CSonnwachtApp> m_app;
};

class DemoShellFixture : public ShellFixture {
protected:
    DemoShellFixture() { m_withDemo = true; }
};
