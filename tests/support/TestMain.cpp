// Shared main of every test program: a headless QApplication and a scripted message service,
// so no test ever waits on a modal box.
#include "platform/MessageService.h"
#include "platform/ScriptedMessageService.h"
#include "platform/Settings.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName("Sonnwacht");
    platform::MessageService::setApplicationName("Sonnwacht");
    platform::MessageService::install(std::make_unique<platform::ScriptedMessageService>());

    QTemporaryDir settingsFolder;
    platform::Settings::useFolderForTests(settingsFolder.path().toStdString());

    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
