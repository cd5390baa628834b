// Folder browsing through CYABFFW (Qt's folder dialog, driven headless).
#include "CKel_Standard1.h"
#include "CYABFFW.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Waits for the modal folder dialog, hands it to act, which closes it.
void whenDialogShows(std::function<void(QFileDialog*)> act)
{
    // The dialog runs its own modal loop inside the call under test, so a timer started before
    // that call is what reaches it. Every 20 ms it looks for the active modal widget.
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Stopping and scheduling deletion before act makes act run once, even if act closes the
        // dialog and another dialog appears later.
        timer->stop();
        timer->deleteLater();
        act(dialog);
    });
    timer->start();
}

TEST(BrowseForFolder, StartsAtThePathAndTakesTheChoiceWithoutTrailingSlash)
{
    QTemporaryDir dir;
    const QString start = dir.path() + "/Projekte";
    QDir().mkpath(start);
    QString shownDirectory;
    whenDialogShows([&](QFileDialog* dialog) {
        shownDirectory = dialog->directory().absolutePath();
        static_cast<QDialog*>(dialog)->accept();
    });
    // The trailing slash is given on purpose: the dialog must still open at the folder itself, and
    // the chosen path comes back without it.
    std::string path = start.toStdString() + "/";
    EXPECT_TRUE(CKel_Standard1::BrowseForFolder(path));
    EXPECT_EQ(shownDirectory, start);
    EXPECT_EQ(path, start.toStdString());
}

TEST(BrowseForFolder, CancelLeavesThePathUnchanged)
{
    QTemporaryDir dir;
    // Rejecting returns false, and path keeps its old value.
    whenDialogShows([](QFileDialog* dialog) { dialog->reject(); });
    std::string path = dir.path().toStdString();
    EXPECT_FALSE(CKel_Standard1::BrowseForFolder(path));
    EXPECT_EQ(path, dir.path().toStdString());
}

TEST(CYABFFW, DoModalAnswersOneOrTwo)
{
    QTemporaryDir dir;
    CYABFFW chooser("Ordner wählen", 80u, nullptr, 0, dir.path().toStdString());
    QString title;
    whenDialogShows([&](QFileDialog* dialog) {
        title = dialog->windowTitle();
        static_cast<QDialog*>(dialog)->accept();
    });
    // Accept answers 1 and reject answers 2. The window title is the first constructor argument,
    // and the folder path is empty after a reject.
    EXPECT_EQ(chooser.DoModal(), 1);
    EXPECT_EQ(title, QString("Ordner wählen"));
    EXPECT_EQ(chooser.GetFolderPath(), dir.path().toStdString());

    whenDialogShows([](QFileDialog* dialog) { dialog->reject(); });
    EXPECT_EQ(chooser.DoModal(), 2);
    EXPECT_EQ(chooser.GetFolderPath(), "");
}

} // namespace
