#pragma once
// Layoutor initialised once per test program over a host frame with a view, and a project
// folder per test. A test program decides once whether "Spy.txt" lies in the working folder at
// the initialisation (debug mode). Projects are written from elements or copied from the
// hand-written project in tests/data/layoutor/Anlage.

#include "CLayoutorApp.h"
#include "CLayoutorMainWnd.h"
#include "CLayoutor_PARAMETERS.h"
#include "CPlotwerkApp.h"
#include "CDialdeckApp.h"
#include "CTafelixApp.h"
#include "Layoutor.h"

#include "platform/MessageMap.h"
#include "platform/ScriptedMessageService.h"
#include "platform/TextFile.h"

#include "EventPump.h"

#include <QDir>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

// One `GrafikObjekt`; a style left out of styles is not written at all (read as -1).
struct UiElement {
    std::string id;
    int parameterId = 0;
    std::string type;  // empty: no Type element
    std::map<std::string, int> styles{};  // CommonStyles children, e.g. {"Arrangement", 2}
    std::string name = "Element";
    int registerPos = -1;
};

inline std::string grafikObjekt(const UiElement& e)
{
    std::string x = "  <GrafikObjekt>\r\n    <Objekt-ID>" + e.id + "</Objekt-ID>\r\n    <Parameter-ID>"
        + std::to_string(e.parameterId) + "</Parameter-ID>\r\n    <Properties><Name>" + e.name
        + "</Name><Kurzbezeichnung>" + e.name + "</Kurzbezeichnung></Properties>\r\n    <CommonStyles>";
    if (!e.type.empty())
        x += "<Type>" + e.type + "</Type>";
    for (const auto& [tag, value] : e.styles)
        x += "<" + tag + ">" + std::to_string(value) + "</" + tag + ">";
    x += "</CommonStyles>\r\n    <TAFELIX><Board><Reserve1>0</Reserve1></Board><Register><RegisterPos>"
        + std::to_string(e.registerPos) + "</RegisterPos></Register></TAFELIX>\r\n  </GrafikObjekt>\r\n";
    return x;
}

inline std::string interfaceFile(const std::vector<UiElement>& elements)
{
    std::string x = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<Root_Element>\r\n";
    for (const UiElement& e : elements)
        x += grafikObjekt(e);
    return x + "</Root_Element>\r\n";
}

// The host program's windows, alive for the whole test program.
struct LayoutorTestHost {
    QWidget* frame = nullptr;
    QWidget* view = nullptr;
    std::vector<platform::WindowMessage> viewMessages;
    QTemporaryDir workFolder;
    bool frameCloseSeen = false;
    std::size_t elementsAtFrameClose = 0;
};

// A frame whose own close handler notes what Layoutor's lists held when it ran.
class TestFrame : public QWidget {
public:
    explicit TestFrame(LayoutorTestHost& host) : m_host(host) {}

protected:
    void closeEvent(QCloseEvent* event) override
    {
        m_host.frameCloseSeen = true;
        m_host.elementsAtFrameClose = CLayoutorApp::instance().ElementList().size()
            + TafelixApp().List().size() + thePlotwerkApp().List().size() + theDialdeckApp().List().size();
        QWidget::closeEvent(event);
    }

private:
    LayoutorTestHost& m_host;
};

inline LayoutorTestHost& layoutorTestHost(bool debugMode)
{
    static LayoutorTestHost* host = [debugMode] {
        auto* h = new LayoutorTestHost;
        // The working folder goes with the application (the host itself lives until then).
        static QString workPath;
        workPath = h->workFolder.path();
        qAddPostRoutine([] { QDir(workPath).removeRecursively(); });
        // "Spy.txt" is looked for in the working folder at the initialisation.
        QDir::setCurrent(h->workFolder.path());
        if (debugMode)
            platform::TextFile::replaceAtomically(h->workFolder.path().toStdString() + "/Spy.txt", "");
        h->frame = new TestFrame(*h);
        h->frame->setGeometry(50, 40, 1000, 700);
        h->view = new QWidget(h->frame);
        h->view->setGeometry(0, 0, 1000, 700);
        h->view->setAutoFillBackground(true);
        h->frame->show();
        auto* map = new platform::MessageMap(h->view);
        map->onAny([h](const platform::WindowMessage& m) { h->viewMessages.push_back(m); });

        CLayoutor_PARAMETERS init;
        init.pszAppName = "Sonnwacht";
        init.pParent = platform::WindowHandle::of(h->view);
        init.hFrameWnd = platform::WindowHandle::of(h->frame);
        init.hViewWnd = platform::WindowHandle::of(h->view);
        EXPECT_TRUE(Layoutor_InitGraficManagement(&init));
        return h;
    }();
    return *host;
}

template <bool DebugMode>
class LayoutorCoreFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pHost = &layoutorTestHost(DebugMode);
        ASSERT_TRUE(m_dir.isValid());
        m_root = m_dir.path().toStdString() + "/";
        std::filesystem::create_directories(projectFolder());
        std::filesystem::create_directories(m_root + "Programm");
        m_pHost->viewMessages.clear();
        m_messages->clear();
    }
    void TearDown() override
    {
        Layoutor_CloseProject();
        pump();
        m_pHost->view->resize(1000, 700);
        pump();
    }

    QWidget& view() { return *m_pHost->view; }
    QWidget& frame() { return *m_pHost->frame; }
    LayoutorTestHost& host() { return *m_pHost; }
    CLayoutorApp& app() { return CLayoutorApp::instance(); }
    CLayoutorMainWnd& mainWnd() { return *CLayoutorApp::instance().MainWnd(); }

    std::string projectFolder() const { return m_root + "Projekte/Anlage/"; }
    std::string settingsFolder() const { return m_root + "Programm/"; }

    static void writeBytes(const std::string& path, const std::string& bytes)
    {
        ASSERT_TRUE(platform::TextFile::replaceAtomically(path, bytes)) << path;
    }
    static std::string fixture(const std::string& name)
    {
        std::string bytes;
        EXPECT_TRUE(platform::TextFile::readBytes(std::string(SW_TEST_DATA_DIR) + "/layoutor/" + name, bytes)) << name;
        return bytes;
    }

    // The hand-written project: a board with two pages, two charts (2, 3) and a panel (100).
    void writeSampleProject()
    {
        for (const char* name : {"UserInterface_SETTINGS_SINGLE.xml", "UserInterface_SETTINGS_PJT.xml",
                                  "DataProperties.csv"})
            writeBytes(projectFolder() + name, fixture(std::string("Anlage/") + name));
        writeBytes(settingsFolder() + "UserInterface_SETTINGS_PRG.xml",
                   fixture("Anlage/UserInterface_SETTINGS_PRG.xml"));
    }
    // The sample project's styles and data properties with these elements.
    void writeProject(const std::vector<UiElement>& elements)
    {
        writeSampleProject();
        writeBytes(projectFolder() + "UserInterface_SETTINGS_SINGLE.xml", interfaceFile(elements));
    }

    CLayoutor_PARAMETERS openRecord() const
    {
        CLayoutor_PARAMETERS p;
        p.chProjectName = "Anlage";
        p.chProjectFolder = m_root + "Projekte/";
        p.chSettingsFolder = settingsFolder();
        p.bUseMdiServer = false;
        p.bCreateUserInterface = true;
        return p;
    }
    bool open()
    {
        CLayoutor_PARAMETERS p = openRecord();
        return Layoutor_OpenNewProject(&p);
    }
    // Opens the project and waits until its windows are shown.
    bool openAndShow()
    {
        if (!open())
            return false;
        return pumpUntil([] { return Layoutor_GetUserInterfaceState() == 1; });
    }

    platform::WindowHandle windowOf(const std::string& objektId)
    {
        platform::WindowHandle h;
        app().FindWindowByObjektID(h, objektId);
        return h;
    }
    std::vector<std::string> listedIds()
    {
        std::vector<std::string> ids;
        for (const auto& entry : app().ElementList())
            ids.push_back(entry.chObjektID.str());
        return ids;
    }
    static bool everyListEmpty()
    {
        return CLayoutorApp::instance().ElementList().empty() && TafelixApp().List().empty()
            && thePlotwerkApp().List().empty() && theDialdeckApp().List().empty();
    }
    static bool libraryListsEmpty()
    {
        return TafelixApp().List().empty() && thePlotwerkApp().List().empty() && theDialdeckApp().List().empty();
    }
    std::vector<std::string> messages()
    {
        std::vector<std::string> texts;
        for (const auto& shown : m_messages->shown())
            texts.push_back(shown.text);
        return texts;
    }

    LayoutorTestHost* m_pHost = nullptr;
    QTemporaryDir m_dir;
    std::string m_root;
    platform::ScriptedMessageService::Guard m_messages;
};
