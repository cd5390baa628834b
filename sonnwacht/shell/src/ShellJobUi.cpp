#include "ShellJobUi.h"

#include "sonnwacht/shell/CProgressWindow.h"
#include "sonnwacht/shell/CSonnwachtApp.h"

#include "Layoutor.h"

#include "platform/GuiBridge.h"

void ShellJobUi::requestCursor(int cursorType)
{
    CLayoutor_PARAMETERS record;
    record.nCursorType = cursorType;
    Layoutor_SetSystemCursor(&record);
}

void ShellJobUi::showUserInterface(bool show)
{
    Layoutor_ShowUserInterface(show, 0);
}

void ShellJobUi::showProgress(const std::string& text)
{
    platform::GuiBridge::run([this, text] {
        if (CProgressWindow* window = m_app.ProgressWindow) {
            m_app.PlaceProgressWindow(window);
            window->SetText(QString::fromStdString(text));
            window->SetRange(0, 100);
            window->SetPos(0);
            window->show();
            window->raise();
        }
    });
}

void ShellJobUi::setProgress(int position)
{
    platform::GuiBridge::run([this, position] {
        if (CProgressWindow* window = m_app.ProgressWindow)
            window->SetPos(position);
    });
}

void ShellJobUi::hideProgress()
{
    platform::GuiBridge::run([this] {
        if (CProgressWindow* window = m_app.ProgressWindow)
            window->hide();
    });
}

void ShellJobUi::refreshCharts(bool reset)
{
    m_app.RefreshCharts(reset);
}
