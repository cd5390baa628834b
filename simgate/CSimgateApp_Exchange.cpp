// CSimgateApp: exchanging values with the default model, the last model started. Between a
// reset (or before the first start-up) and the next start-up nothing is sent.
#include "CSimgateApp.h"

#include "MDI.h"

#include <thread>
#include <type_traits>

namespace {

constexpr int kMessageLength = 190;
constexpr auto kSetInputPause = std::chrono::milliseconds(5);

// The common frame of every exchange: no rows is a failure, an empty list a success, and
// nothing is sent before a start-up. Rows are worked on in a copy, in order, until one fails.
template <typename Row, typename Exchange>
bool exchangeRows(bool initialised, SimgateRows* rows, Exchange exchange)
{
    if (!rows)
        return false;
    if (rows->empty())
        return true;
    if (!initialised)
        return false;
    SimgateRows vecData = *rows;
    bool complete = true;
    for (Row& row : vecData) {
        if (!exchange(row)) {
            complete = false;
            break;
        }
    }
    if constexpr (!std::is_const_v<Row>)
        *rows = std::move(vecData);
    return complete;
}

} // namespace

bool CSimgateApp::ReadOutput(SimgateRows* rows)
{
    return exchangeRows<SctLayoutor_PARAMETERS>(m_initialised, rows, [](SctLayoutor_PARAMETERS& row) {
        char message[200] = "";
        MDISignalData data{0.0, &row.dValue, 1};
        const int signal = row.nSignalID;
        if (MDI_Get_Output(-1, &data, &signal, 1, message, kMessageLength) != 0) {
            row.dValue = 0.0;
            row.dTime = 0.0;
            return false;
        }
        row.dTime = data.time;
        return true;
    });
}

bool CSimgateApp::ReadInput(SimgateRows* rows)
{
    return exchangeRows<SctLayoutor_PARAMETERS>(m_initialised, rows, [](SctLayoutor_PARAMETERS& row) {
        char message[200] = "";
        if (MDI_Get_Input(-1, row.nSignalID, &row.dValue, message, kMessageLength) != 0) {
            row.dValue = 0.0;
            return false;
        }
        return true;
    });
}

bool CSimgateApp::SetInput(SimgateRows* rows)
{
    // The rows stay as they came; a pause after every value, sent or not.
    return exchangeRows<const SctLayoutor_PARAMETERS>(m_initialised, rows, [](const SctLayoutor_PARAMETERS& row) {
        char message[200] = "";
        const bool sent = MDI_Set_Input(-1, row.nSignalID, row.dValue, message, kMessageLength) == 0;
        std::this_thread::sleep_for(kSetInputPause);
        return sent;
    });
}
