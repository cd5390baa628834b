/*
 * Shows a modal message box from a text, a caption, a button set and an icon, and returns the
 * pressed button as one of the Id constants. Three helpers translate between the platform's enums
 * and Qt's: buttons and icon go in, the button `exec` reports comes back out. The dialog is built
 * inside a lambda handed to GuiBridge::call, and call's int is returned unchanged.
 */
#include "platform/GuiMessageService.h"

#include "platform/GuiBridge.h"

#include <QApplication>
#include <QMessageBox>

namespace platform {
namespace {

QMessageBox::StandardButtons standardButtons(MessageButtons buttons)
{
    // For example, YesNo becomes Yes|No; pressing No makes exec return QMessageBox::No, which
    // answerOf turns into IdNo.
    switch (buttons) {
    case MessageButtons::Ok: return QMessageBox::Ok;
    case MessageButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case MessageButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case MessageButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MessageButtons::RetryCancel: return QMessageBox::Retry | QMessageBox::Cancel;
    case MessageButtons::AbortRetryIgnore: return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    }
    // An enum value outside the listed cases still yields a box with one Ok button.
    return QMessageBox::Ok;
}

QMessageBox::Icon boxIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::None: return QMessageBox::NoIcon;
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Warning: return QMessageBox::Warning;
    case MessageIcon::Error: return QMessageBox::Critical;
    case MessageIcon::Question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

int answerOf(int button)
{
    switch (button) {
    case QMessageBox::Ok: return IdOk;
    case QMessageBox::Cancel: return IdCancel;
    case QMessageBox::Abort: return IdAbort;
    case QMessageBox::Retry: return IdRetry;
    case QMessageBox::Ignore: return IdIgnore;
    case QMessageBox::Yes: return IdYes;
    case QMessageBox::No: return IdNo;
    // Any button code not listed here, Close among them, is reported as IdCancel.
    default: return IdCancel;
    }
}

} // namespace

int GuiMessageService::show(const std::string& text, const std::string& caption,
                            MessageButtons buttons, MessageIcon icon)
{
    return GuiBridge::call([&]() -> int {
        QMessageBox box(boxIcon(icon), QString::fromStdString(caption), QString::fromStdString(text),
                        standardButtons(buttons), QApplication::activeWindow());
        // Qt's default format guesses rich text from the content, so text holding tags would
        // otherwise be rendered rather than shown as written.
        box.setTextFormat(Qt::PlainText);
        return answerOf(box.exec());
    });
}

} // namespace platform
