// sonnwacht-testdata <folder>: writes 40 synthetic logger day files from 1 December 2005 on
// into the folder, for trying out a project of 23 inverters with a 900-second interval.
#include "sonnwacht/data/CTestDataGenerator.h"

#include "platform/MessageService.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Sonnwacht");
    platform::MessageService::setApplicationName("Sonnwacht");
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    CTestDataGenerator generator(argv[1]);
    generator.GenerateDays();
    return 0;
}
