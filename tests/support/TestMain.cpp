// Shared main of every test program: a headless QApplication and a scripted message service,
// so no test ever waits on a modal box; a scratch folder of its own for home and temporary
// files, made before anything else.
#include "TestScratch.h"

#include "platform/MessageService.h"
#include "platform/ScriptedMessageService.h"
#include "platform/Settings.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char** argv)
{
    const TestScratch scratch;
    if (!scratch.isValid()) {
        std::fprintf(stderr, "No scratch folder for the tests in the temporary folder.\n");
        return 1;
    }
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
