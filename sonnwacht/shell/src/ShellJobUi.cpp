/*
 * Carries out the worker jobs' requests on the GUI thread. Each call hands
 * platform::GuiBridge::run a lambda that works on Layoutor or on the application's progress window
 * and charts. The progress calls do nothing while the application has no ProgressWindow.
 * letQueuedMessagesThrough alone calls Layoutor directly.
 */
#include "sonnwacht/shell/ShellJobUi.h"

#include "sonnwacht/shell/CProgressWindow.h"
#include "sonnwacht/shell/CSonnwachtApp.h"

#include "CLayoutor_PARAMETERS.h"
#include "Layoutor.h"
#include "platform/GuiBridge.h"

#include <QString>

ShellJobUi::ShellJobUi(CSonnwachtApp& app)
    : m_app(app)
{
}

void ShellJobUi::requestCursor(int cursorType)
{
    platform::GuiBridge::run([cursorType] {
        CLayoutor_PARAMETERS record;
        record.nCursorType = cursorType;
        Layoutor_SetSystemCursor(&record);
    });
}

void ShellJobUi::showUserInterface(bool show)
{
    platform::GuiBridge::run([show] { Layoutor_ShowUserInterface(show, 0); });
}

void ShellJobUi::showProgress(const std::string& text)
{
    // text is captured by value, so the lambda holds its own string when the GUI thread runs it.
    platform::GuiBridge::run([this, text] {
        if (CProgressWindow* window = m_app.ProgressWindow) {
            // The window is placed and reset to 0 of 100 before it is shown, so a position left
            // from an earlier job never appears. repaint paints at once instead of waiting for a
            // queued update.
            m_app.PlaceProgressWindow(window);
            window->SetRange(0, 100);
            window->SetPos(0);
            window->SetText(QString::fromStdString(text));
            window->show();
            window->raise();
            window->repaint();
        }
    });
}

void ShellJobUi::setProgress(int position)
{
    // Positions are on the 0 to 100 range that showProgress sets.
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
    platform::GuiBridge::run([this, reset] { m_app.RefreshCharts(reset); });
}

// Layoutor's pause runs where it is called: on the worker it waits for the GUI thread.
void ShellJobUi::letQueuedMessagesThrough()
{
    Layoutor_DoGraficBreak();
}
