// The anchor of the start benchmark: a Qt main window with a menu bar and a status bar, shown
// maximized; prints the same line as the program when the event loop first waits, and ends.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QMainWindow window;
    window.menuBar()->addMenu(QStringLiteral("Datei"));
    window.statusBar()->showMessage(QStringLiteral("Bereit"));
    window.showMaximized();
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &window, [] {
        std::fputs("Sonnwacht: angezeigt\n", stdout);
        std::fflush(stdout);
        QCoreApplication::quit();
    }, Qt::SingleShotConnection);
    return QApplication::exec();
}
