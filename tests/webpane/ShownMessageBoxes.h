#pragma once
// A step run with the program's real message boxes: each box is read and answered with OK as it
// appears; the first box (or the first whose text begins with `pictured`) is also measured
// against a screen of 1024 x 700 and saved as a screenshot (saveScreenshot).

#include "Screenshot.h"

#include "platform/GuiMessageService.h"
#include "platform/MessageService.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

struct ShownBoxes {
    QStringList texts; // every box, in order
    QString text;      // the pictured box's
    bool saved = false;
    bool fitsTheScreen = false;
};

inline ShownBoxes runShowingBoxes(const std::function<void()>& run, const char* screenshot, const QString& pictured = {})
{
    auto scripted = platform::MessageService::install(std::make_unique<platform::GuiMessageService>());
    ShownBoxes shown;
    bool pictureTaken = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        shown.texts << box->text();
        if (!pictureTaken && box->text().startsWith(pictured)) {
            pictureTaken = true;
            shown.text = box->text();
            const QSize size = box->sizeHint();
            shown.fitsTheScreen = size.width() <= 1024 && size.height() <= 700;
            shown.saved = saveScreenshot(box->grab().toImage(), screenshot);
        }
        box->button(QMessageBox::Ok)->click();
    });
    poll.start(20);
    run();
    poll.stop();
    platform::MessageService::install(std::move(scripted));
    return shown;
}
