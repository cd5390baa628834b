// CSimgateApp: exchanging values with the default model, the last model started. Between a
// reset (or before the first start-up) and the next start-up nothing is sent.
#include "CSimgateApp.h"

#include "MDI.h"

#include <thread>

namespace {

constexpr int kMessageLength = 190;
constexpr auto kSetInputPause = std::chrono::milliseconds(5);

} // namespace

bool CSimgateApp::ReadOutput(SimgateRows* rows)
{
    if (!rows)
        return false;
    if (rows->empty())
        return true;
    if (!m_initialised)
        return false;
    SimgateRows vecData = *rows;
    char message[200] = "";
    bool complete = true;
    for (SctLayoutor_PARAMETERS& row : vecData) {
        MDISignalData data{0.0, &row.dValue, 1};
        const int signal = row.nSignalID;
        if (MDI_Get_Output(-1, &data, &signal, 1, message, kMessageLength) != 0) {
            row.dValue = 0.0;
            row.dTime = 0.0;
            complete = false;
            break;
        }
        row.dTime = data.time;
    }
    *rows = std::move(vecData);
    return complete;
}

bool CSimgateApp::ReadInput(SimgateRows* rows)
{
    if (!rows)
        return false;
    if (rows->empty())
        return true;
    if (!m_initialised)
        return false;
    SimgateRows vecData = *rows;
    char message[200] = "";
    bool complete = true;
    for (SctLayoutor_PARAMETERS& row : vecData) {
        if (MDI_Get_Input(-1, row.nSignalID, &row.dValue, message, kMessageLength) != 0) {
            row.dValue = 0.0;
            complete = false;
            break;
        }
    }
    *rows = std::move(vecData);
    return complete;
}

bool CSimgateApp::SetInput(SimgateRows* rows)
{
    if (!rows)
        return false;
    if (rows->empty())
        return true;
    if (!m_initialised)
        return false;
    const SimgateRows vecData = *rows;
    char message[200] = "";
    for (const SctLayoutor_PARAMETERS& row : vecData) {
        const bool sent = MDI_Set_Input(-1, row.nSignalID, row.dValue, message, kMessageLength) == 0;
        std::this_thread::sleep_for(kSetInputPause);
        if (!sent)
            return false;
    }
    return true;
}
