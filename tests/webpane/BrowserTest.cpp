// The full browser offscreen: menus, tool bar, address box, zoom, find, print preview, view
// source, offline mode, favourites, the bare frame and "Beenden".
#include "BrowserFixture.h"
#include "HttpTestServer.h"
#include "Screenshot.h"

#include "CWebpaneApp.h"
#include "WebpaneCommands.h"

#include "platform/ScriptedMessageService.h"
#include "platform/Settings.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace {

using namespace WebpaneCommand;

const std::string kPage = std::string(SW_TEST_DATA_DIR) + "/webpane/local-page.htm";
const std::string kLogger = std::string(SW_TEST_DATA_DIR) + "/webpane/logger.htm";

class BrowserTest : public BrowserFixture {
protected:
    platform::WindowHandle makeBrowser() { return makeFrame(5, {0, 0, 1000, 700}); }

    // Types an address into the address box and presses Return, as a user does.
    bool typeAddress(CWebpaneFrame* frame, const std::string& address)
    {
        bool done = false;
        auto c = QObject::connect(frame->view(), &PageEngine::documentComplete, [&] { done = true; });
        frame->addressBox()->lineEdit()->setText(QString::fromStdString(address));
        QTest::keyClick(frame->addressBox()->lineEdit(), Qt::Key_Return);
        const bool ok = waitFor([&] { return done; });
        QObject::disconnect(c);
        return ok;
    }

    static QStringList titles(const QMenu* menu)
    {
        QStringList out;
        for (QAction* a : menu->actions())
            out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    }
};

TEST_F(BrowserTest, MenusToolBarAndStatus)
{
    CWebpaneFrame* frame = frameOf(makeBrowser());
    QStringList menus;
    for (QAction* a : frame->menuBar()->actions())
        menus << a->text();
    EXPECT_EQ(menus, (QStringList{"&Datei", "&Bearbeiten", "&Ansicht", "F&avoriten", "E&xtras", "&?"}));
    EXPECT_EQ(titles(frame->menuBar()->actions()[0]->menu()),
              (QStringList{"Ö&ffnen...\tStrg+O", "S&peichern\tStrg+S", "Speichern &unter...", "-", "&Drucken...\tStrg+P",
                           "Sei&tenansicht", "-", "Eigenschaften", "Offlinebetrieb", "-", "&Beenden"}));
    EXPECT_EQ(frame->action(Exit)->statusTip(), "Verläßt die Anwendung.");
    EXPECT_EQ(frame->action(Refresh)->shortcut(), QKeySequence(Qt::Key_F5));
    EXPECT_EQ(frame->action(Back)->shortcut(), QKeySequence(QStringLiteral("Alt+Left")));

    QStringList buttons;
    for (QAction* a : frame->toolBar()->actions()) {
        if (auto* w = frame->toolBar()->widgetForAction(a); w && a->text().isEmpty())
            buttons << static_cast<QToolButton*>(w)->defaultAction()->text();
        else
            buttons << a->iconText();
    }
    EXPECT_EQ(buttons, (QStringList{"Zurück", "Vorwärts", "Abbrechen", "Aktualisieren", "Startseite", "Suchen",
                                    "Favoriten", "Drucken", "Schriftgrad"}));
    EXPECT_EQ(frame->statusText(), "Fertig");
}

TEST_F(BrowserTest, AddressBoxNavigatesAndHistoryGoesBackAndForth)
{
    CWebpaneFrame* frame = frameOf(makeBrowser());
    ASSERT_TRUE(typeAddress(frame, kPage));
    EXPECT_EQ(frame->windowTitle(), "Sonnlog Anlagenstatus - Webbrowser 1");
    EXPECT_TRUE(frame->view()->toPlainText().contains("Gesamtertrag heute"));
    EXPECT_EQ(frame->statusText(), "Fertig");
    ASSERT_TRUE(typeAddress(frame, kLogger));
    EXPECT_TRUE(frame->action(Back)->isEnabled());

    frame->action(Back)->trigger();
    ASSERT_TRUE(waitFor([&] { return frame->view()->pageTitle() == "Sonnlog Anlagenstatus"; }));
    EXPECT_TRUE(frame->addressBox()->currentText().endsWith("local-page.htm"));
    frame->action(Forward)->trigger();
    ASSERT_TRUE(waitFor([&] { return frame->view()->pageTitle() == "Sonnlog Status"; }));
}

TEST_F(BrowserTest, ZoomFindSourceAndPrintPreview)
{
    CWebpaneFrame* frame = frameOf(makeBrowser());
    ASSERT_TRUE(typeAddress(frame, kPage));
    const qreal normal = frame->view()->document()->defaultFont().pointSizeF();
    frame->action(FontLargest)->trigger();
    EXPECT_EQ(frame->view()->textZoom(), 4);
    EXPECT_GT(frame->view()->document()->defaultFont().pointSizeF(), normal);
    frame->action(FontSmallest)->trigger();
    EXPECT_LT(frame->view()->document()->defaultFont().pointSizeF(), normal);
    EXPECT_TRUE(frame->action(FontSmallest)->isChecked());

    frame->action(Find)->trigger();
    ASSERT_NE(frame->findDialog(), nullptr);
    EXPECT_TRUE(frame->findDialog()->isVisible());
    frame->findDialog()->searchField()->setText("4520 Wh");
    EXPECT_TRUE(frame->findDialog()->findNext());
    EXPECT_EQ(frame->view()->textCursor().selectedText(), "4520 Wh");
    frame->findDialog()->searchField()->setText("gibt es nicht");
    EXPECT_FALSE(frame->findDialog()->findNext());

    frame->action(ViewSource)->trigger();
    ASSERT_NE(frame->sourceWindow(), nullptr);
    EXPECT_TRUE(frame->sourceWindow()->toPlainText().contains("<table border=\"1\""));
    EXPECT_TRUE(frame->sourceWindow()->windowTitle().startsWith("Quelltext - "));

    frame->action(PrintPreview)->trigger();
    ASSERT_NE(frame->printPreview(), nullptr);
    EXPECT_TRUE(frame->printPreview()->isVisible());
    frame->printPreview()->close();
}

TEST_F(BrowserTest, OfflineModeLoadsOnlyLocalPages)
{
    HttpTestServer server;
    server.route("/a", {200, "text/html", "<p>A</p>"});
    CWebpaneFrame* frame = frameOf(makeBrowser());
    frame->action(Offline)->trigger();
    EXPECT_TRUE(PageEngine::isOffline());
    EXPECT_TRUE(frame->action(Offline)->isChecked());
    ASSERT_TRUE(typeAddress(frame, server.url("/a")));
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(frame->view()->toPlainText().contains("Offlinebetrieb"));
    ASSERT_TRUE(typeAddress(frame, kPage));
    EXPECT_EQ(frame->view()->pageTitle(), "Sonnlog Anlagenstatus");
    frame->action(Offline)->trigger();
    EXPECT_FALSE(PageEngine::isOffline());
    ASSERT_TRUE(typeAddress(frame, server.url("/a")));
    EXPECT_EQ(server.requestCount("/a"), 1);
}

TEST_F(BrowserTest, FavouritesMenuFromTheFolder)
{
    QTemporaryDir dir;
    const QString folder = dir.path();
    auto link = [&](const QString& path, const std::string& url) {
        QDir(folder).mkpath(QFileInfo(QDir(folder).filePath(path)).path());
        QFile f(QDir(folder).filePath(path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(("[InternetShortcut]\r\nURL=" + url + "\r\n").c_str());
    };
    link("b.url", kLogger);
    link("A.url", kPage);
    link("Z/c.url", "http://127.0.0.1:9/c");
    link("M/m.url", "http://127.0.0.1:9/m");
    link("D.URL", "http://127.0.0.1:9/d");       // capitals: not a link
    link("E/keine-verknuepfung.txt", "x");        // a folder without links: no sub-menu
    platform::Settings(CWebpaneApp::kSettingsKey).setString("Webpane", "Favorites", folder.toStdString());

    CWebpaneFrame* frame = frameOf(makeBrowser());
    platform::Settings(CWebpaneApp::kSettingsKey).setString("Webpane", "Favorites", "");
    // Links sorted; each folder goes in right after the fixed items, so later folders come first.
    EXPECT_EQ(titles(frame->favoritesMenu()),
              (QStringList{"Zu Favoriten hinzufügen...", "Favoriten verwalten...", "-", "Z", "M", "A", "b"}));
    QMenu* z = frame->favoritesMenu()->actions()[3]->menu();
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(titles(z), QStringList{"c"});
    frame->favoritesMenu()->popup(frame->mapToGlobal(QPoint(20, 20)));
    settle(100);
    EXPECT_TRUE(saveScreenshot(frame->favoritesMenu()->grab().toImage(), "webpane-favoriten.png"));
    frame->favoritesMenu()->hide();

    bool done = false;
    QObject::connect(frame->view(), &PageEngine::documentComplete, [&] { done = true; });
    QAction* a = frame->favoritesMenu()->actions()[5];
    frame->favoritesMenu()->triggered(a);
    ASSERT_TRUE(waitFor([&] { return done; }));
    EXPECT_EQ(frame->view()->pageTitle(), "Sonnlog Anlagenstatus");
}

TEST_F(BrowserTest, BareFrameAndBack)
{
    const platform::WindowHandle handle = makeBrowser();
    CWebpaneFrame* frame = frameOf(handle);
    CWebpane_PARAMETERS rec = record();
    rec.nShowControls = 1;
    Webpane_ShowFrame(handle, &rec); // already the full browser: nothing changes
    EXPECT_TRUE(frame->controlsShown());
    rec.nShowControls = 0;
    Webpane_ShowFrame(handle, &rec);
    const QRect bare = frame->geometry();
    Webpane_ShowFrame(handle, &rec);
    EXPECT_FALSE(frame->controlsShown());
    EXPECT_EQ(frame->geometry(), bare);
    EXPECT_FALSE(frame->menuBar()->isVisible());
    EXPECT_FALSE(frame->toolBar()->isVisible());
    EXPECT_FALSE(frame->statusBar()->isVisible());
    EXPECT_TRUE(frame->isVisible());
    rec.nShowControls = 1;
    Webpane_ShowFrame(handle, &rec);
    EXPECT_TRUE(frame->controlsShown());
    EXPECT_TRUE(frame->menuBar()->isVisible());
    EXPECT_TRUE(frame->addressBar()->isVisible());
}

TEST_F(BrowserTest, BeendenClosesOnlyThisFrameAndInfoShowsTheVersion)
{
    platform::ScriptedMessageService::Guard boxes;
    const platform::WindowHandle first = makeBrowser();
    const platform::WindowHandle second = makeBrowser();
    frameOf(first)->action(About)->trigger();
    ASSERT_EQ(boxes->count(), 1u);
    EXPECT_EQ(boxes->shown()[0].caption, "Über WEBPANE");
    EXPECT_EQ(boxes->shown()[0].text, "WEBPANE Version 1.0");

    frameOf(first)->action(Exit)->trigger();
    ASSERT_TRUE(waitFor([&] { return !first.isAlive(); }));
    CWebpane_PARAMETERS rec;
    EXPECT_EQ(Webpane_CheckBrowserFrame(first, &rec), 0);
    EXPECT_EQ(Webpane_CheckBrowserFrame(second, &rec), 1);
    EXPECT_TRUE(m_parentHandle.isAlive());
}

TEST_F(BrowserTest, Screenshot)
{
    CWebpaneFrame* frame = frameOf(makeBrowser());
    ASSERT_TRUE(typeAddress(frame, kPage));
    settle(200);
    EXPECT_TRUE(saveScreenshot(frame->grab().toImage(), "webpane-browser.png"));
}

} // namespace
