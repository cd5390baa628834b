// The view's own pages: the logger's start page (through the fake dial-up service and a page
// served on 127.0.0.1), the help frames over the view, and the page preview.
#include "DailyShellFixture.h"

#include "CWebpaneFrame.h"
#include "CWebpaneView.h"

#include "sonnwacht/shell/CSonnwachtView.h"

#include "EventPump.h"

#include "platform/TextFile.h"

#include <QApplication>
#include <QDialog>
#include <QPrintPreviewDialog>
#include <QScrollBar>
#include <QTimer>

#include <filesystem>

namespace {

// The exact text compared against messages() when the logger cannot be reached. Any change to the
// shell's wording must be copied here.
const char* const kConnectionMessage = "Fehler!\n\nVerbindung zu Sonnlog kann nicht hergestellt werden!\n\n"
                                       "Bitte prüfen Sie ob die aktuelle DFÜ-Verbindung korrekt ist.";

// The browser frames on screen whose caption holds title.
std::vector<CWebpaneFrame*> framesTitled(const QString& title)
{
    // Scans every top-level widget and keeps visible CWebpaneFrames whose caption contains title
    // as a substring, not as an exact match. Hidden frames are skipped, so the count matches what
    // is on screen.
    std::vector<CWebpaneFrame*> frames;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* frame = dynamic_cast<CWebpaneFrame*>(widget);
        if (frame && frame->isVisible() && frame->windowTitle().contains(title))
            frames.push_back(frame);
    }
    return frames;
}

// A picture beside the test program, for a look at what the user sees.
void saveScreenshot(QWidget& window, const char* name)
{
    // The picture is saved in the test program's own folder. A failed save is an EXPECT, so the
    // test goes on but is marked failed under the file's name.
    EXPECT_TRUE(window.grab().save(QCoreApplication::applicationDirPath() + "/" + name)) << name;
}

// Closes every visible browser frame, then pumps so the close events are handled before anything
// else runs.
void closeBrowserFrames()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* frame = dynamic_cast<CWebpaneFrame*>(widget); frame && frame->isVisible())
            frame->close();
    }
    pump();
}

} // namespace

class ViewPagesTest : public DailyYieldTest {
protected:
    void TearDown() override
    {
        // Frames are closed before the base TearDown, so a help frame from one test is not still
        // on screen to change framesTitled counts in the next test.
        closeBrowserFrames();
        DailyYieldTest::TearDown();
    }

    CSonnwachtView& view() { return *m_app->View; }
    // Refreshes the command states before reading the action, so isEnabled reflects the project as
    // it stands now. A failed ASSERT here leaves only this helper, not the test that called it;
    // the caller carries on.
    void trigger(int command)
    {
        m_app->MainFrame->UpdateCommandStates();
        QAction* action = m_app->MainFrame->Action(command);
        ASSERT_TRUE(action->isEnabled()) << action->text().toStdString();
        action->trigger();
    }
};

TEST_F(ViewPagesTest, TheLoggerStartPageDialsTheLoggerAndShowsItsPageInTheView)
{
    // The page carries the heading that the wait below looks for in the view.
    m_server.route("/", {200, "text/html",
                         "<html><head><title>Sonnlog</title></head><body><h1>Sonnlog Startseite</h1>"
                         "<table><tr><td>Wechselrichter</td><td>22</td></tr>"
                         "<tr><td>Speicherintervall</td><td>900 s</td></tr></table></body></html>"});
    SonnwachtContext::project().IP_Sonnlog = m_server.url("/");
    trigger(cmd::ID_LOGGER_STARTPAGE);

    // Triggering dials the logger's connection once and leaves the user interface state at 0. The
    // wait cursor stays up while the page loads.
    EXPECT_EQ(m_dialup->dialled, std::vector<std::string>{"Sonnlog"});
    EXPECT_EQ(LayoutorDouble::instance().userInterfaceState, 0);
    EXPECT_NE(QApplication::overrideCursor(), nullptr);
    ASSERT_TRUE(waitFor([this] { return view().toPlainText().contains("Sonnlog Startseite"); }));
    // The wait cursor ends with the page.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(messages().empty());
    saveScreenshot(*m_app->MainFrame, "sonnwacht_logger_startpage.png");
}

// A start page the page helper cannot read, and one above the network's bound: the view says
// why, and no connection message or dial-up dialog follows, nor does the view call the address
// unreachable (the page did come).
TEST_F(ViewPagesTest, AnUnreadableLoggerPageIsToldInTheView)
{
    std::string cdata;
    // The fixture page must exist, or the whole test stops here.
    ASSERT_TRUE(platform::TextFile::readBytes(std::string(SW_TEST_DATA_DIR) + "/webpane/cdata-in-table.htm", cdata));
    const struct {
        const char* what;
        std::string page;
        const char* shown;
        const char* screenshot;
    } cases[] = {
        {"unreadable", cdata, "Die Seite konnte nicht gelesen werden: das Leseprogramm ist abgestürzt (Signal 6).",
         "sonnwacht_seite_nicht_gelesen.png"},
        {"above the bound", "<html><body><p>" + std::string(5u << 20, 'x') + "</p></body></html>",
         "Die Seite konnte nicht gelesen werden: sie ist 5,0 MB groß, mehr als die Grenze von 4 MB für Seiten aus dem "
         "Netz.",
         "sonnwacht_seite_zu_gross.png"},
    };
    // In the second case, 5u << 20 gives 5,242,880 characters plus markup, which the view reports
    // as 5,0 MB against the 4 MB bound.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_server.route("/", {200, "text/html", c.page});
        SonnwachtContext::project().IP_Sonnlog = m_server.url("/");
        // Clearing the view first keeps the previous case's text from satisfying this case's wait.
        view().clear();
        trigger(cmd::ID_LOGGER_STARTPAGE);
        ASSERT_TRUE(waitFor([&] { return view().toPlainText().contains(QString::fromUtf8(c.shown)); }));
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        // The predicate never holds, so this pumps for the full 300. Any late message or dialog
        // therefore has time to appear before messages() is checked.
        pumpUntil([] { return false; }, 300);
        EXPECT_TRUE(messages().empty());
        EXPECT_FALSE(view().toPlainText().contains("erreichbar")) << view().toPlainText().toStdString();
        saveScreenshot(*m_app->MainFrame, c.screenshot);
    }
}

TEST_F(ViewPagesTest, AnUnreachableLoggerGivesTheConnectionMessageAndTheDialUpDialog)
{
    // Port 1 on the loopback address is not the fixture's server, so the connection attempt fails.
    SonnwachtContext::project().IP_Sonnlog = "http://127.0.0.1:1/";
    DialogCanceller cancel;
    trigger(cmd::ID_LOGGER_STARTPAGE);
    ASSERT_TRUE(waitFor([this] { return !messages().empty(); }));
    pump();
    EXPECT_EQ(messages(), std::vector<std::string>{kConnectionMessage});
    // The cancelled dialog is no new attempt; the wait cursor is gone.
    EXPECT_EQ(m_dialup->dialled, std::vector<std::string>{"Sonnlog"});
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(LayoutorDouble::instance().userInterfaceState, 0);
}

TEST_F(ViewPagesTest, AFailedDialLeavesTheViewAsItWas)
{
    // A connection name that is not set up makes the dial fail before anything is dialled, so
    // dialled stays empty.
    SonnwachtContext::project().PvConnectionName = "Nicht im Telefonbuch";
    trigger(cmd::ID_LOGGER_STARTPAGE);
    pump();
    EXPECT_TRUE(m_dialup->dialled.empty());
    // Never silent: the message says why.
    ASSERT_EQ(messages().size(), 1u);
    // rfind with position 0 returns 0 only when the message starts with this text. The rest of the
    // message may vary.
    EXPECT_EQ(messages()[0].rfind("Die DFÜ-Verbindung \"Nicht im Telefonbuch\" ist nicht eingerichtet.", 0), 0u);
    // After the failure the view still shows the background page from the bin folder.
    EXPECT_EQ(view().CurrentPage(), binFolder() + "/Background.htm");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ViewPagesTest, EachHelpCommandOpensItsOwnFrameOverTheView)
{
    struct Case {
        int command;
        const char* title;
        const char* page;
        int frames;
    };
    // The documentation command appears twice: the second trigger must open a second frame rather
    // than reuse the first, so the expected count goes from 1 to 2.
    const Case cases[] = {
        {cmd::ID_HELP_DOCUMENTATION, "Dokumentation", "Sonnwacht_Manual_D.htm", 1},
        {cmd::ID_HELP_DOCUMENTATION, "Dokumentation", "Sonnwacht_Manual_D.htm", 2},
        {cmd::ID_HELP_OVERVIEW, "Programmübersicht", "Sonnwacht_Flyer_D.htm", 1},
    };
    for (const Case& c : cases) {
        trigger(c.command);
        const QString title = QString::fromUtf8(c.title);
        ASSERT_TRUE(waitFor([&] { return int(framesTitled(title).size()) == c.frames; })) << c.title;
        for (CWebpaneFrame* frame : framesTitled(title)) {
            // Every frame with the title is checked, including the one opened by the earlier case.
            ASSERT_TRUE(waitFor([&] { return !frame->view()->isLoading() && frame->view()->hasPage(); }));
            EXPECT_TRUE(frame->view()->address().toLocalFile().endsWith(c.page)) << c.title;
        }
    }
    // The first documentation frame is photographed; both are still open at this point.
    saveScreenshot(*framesTitled("Dokumentation").front(), "sonnwacht_help_dokumentation.png");
    EXPECT_TRUE(messages().empty());
}

// The manual's mail set-up, as the user scrolls to it: getmail first, then the mail profile
// and the project's settings.
TEST_F(ViewPagesTest, TheManualExplainsTheMailImport)
{
    trigger(cmd::ID_HELP_DOCUMENTATION);
    ASSERT_TRUE(waitFor([] { return framesTitled("Dokumentation").size() == 1; }));
    CWebpaneFrame* frame = framesTitled("Dokumentation").front();
    ASSERT_TRUE(waitFor([&] { return !frame->view()->isLoading() && frame->view()->hasPage(); }));
    const QString text = frame->view()->toPlainText();
    for (const char* part : {"6. E-Mail-Import einrichten", "Postfach.ini", "Kontoname Internetkonto",
                             "Text Betreffzeile Tagesfiles-E-Mails", "Permanente Internetverbindung",
                             "user = anna", "timeout = 60", "SONNWACHT_TRACE=1",
                             // what the logger page must look like, and what a recalculation does to today's yield
                             "Wie die Statusseite des Loggers aussehen muss", "vorletzte Text vor der Adresse",
                             "entfernen Extras › Ertrag-Dateien neu berechnen"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part;
    const struct {
        const char* anchor;
        const char* screenshot;
    } views[] = {{"loggerseite", "sonnwacht_help_loggerseite.png"},
                 {"email", "sonnwacht_help_email_1.png"},
                 {"email-profil", "sonnwacht_help_email_2.png"}};
    for (const auto& v : views) {
        // Each anchor must scroll strictly further down than the position before it. The entries
        // therefore have to stay in the order their anchors appear in the manual.
        const int before = frame->view()->verticalScrollBar()->value();
        frame->view()->scrollToAnchor(v.anchor);
        pump();
        EXPECT_GT(frame->view()->verticalScrollBar()->value(), before) << v.anchor;
        saveScreenshot(*frame, v.screenshot);
    }
    EXPECT_TRUE(messages().empty());
}

TEST_F(ViewPagesTest, AMissingHelpPageIsReportedAndItsFrameCloses)
{
    // With the overview page deleted from the bin folder, the command must report the missing file
    // instead of showing an empty frame.
    std::filesystem::remove(binFolder() + "/Dokumentation/Sonnwacht_Flyer_D.htm");
    trigger(cmd::ID_HELP_OVERVIEW);
    ASSERT_TRUE(waitFor([this] { return !messages().empty(); }));
    EXPECT_EQ(messages(), std::vector<std::string>{"Fehler!\n\nHilfedatei nicht vorhanden!"});
    // The frame opened for the missing page must close again after the message.
    EXPECT_TRUE(waitFor([] { return framesTitled(QString::fromUtf8("Programmübersicht")).empty(); }));
}

TEST_F(ViewPagesTest, ThePagePreviewShowsTheViewsPage)
{
    // Printing is offered while the user interface is hidden.
    LayoutorDouble::instance().userInterfaceState = 0;
    // The preview dialog is fetched from the view after the trigger; it must exist, become visible
    // and carry its caption.
    trigger(cmd::ID_FILE_PAGEPREVIEW);
    QPrintPreviewDialog* preview = view().PagePreview();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(waitFor([&] { return preview->isVisible(); }));
    EXPECT_EQ(preview->windowTitle().toStdString(), "Seitenansicht");
    // The preview is closed and the events pumped, so the dialog is gone before TearDown closes
    // the browser frames.
    preview->close();
    pump();
}
