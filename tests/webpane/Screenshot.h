#pragma once
// Saves a test's screenshot beside the test program, and also into the folder named by
// SONNWACHT_SCREENSHOT_DIR when set (docs/screenshots is made that way).

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QString>

inline bool saveScreenshot(const QImage& image, const QString& name)
{
    bool ok = image.save(QCoreApplication::applicationDirPath() + "/" + name);
    const QString folder = qEnvironmentVariable("SONNWACHT_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        ok = image.save(QDir(folder).filePath(name)) && ok;
    return ok;
}
