#pragma once
// Layoutor's measurement window: the timers that exchange panel values with the model server's
// models. Sonnwacht opens its projects without the model server; until the measurement is
// built, starting is refused (false) and stopping always succeeds.

#include "SctLayoutor_PARAMETERS.h"
#include "platform/WindowHandle.h"

#include <QObject>

#include <array>
#include <vector>

class CLayoutorMeasureMDI : public QObject {
public:
    CLayoutorMeasureMDI();

    platform::WindowHandle Handle() const { return m_handle; }

    // Connects the model server for the project; false while no model server is supported.
    bool InitMdiServer();
    // Starts (false: not possible) or stops (true) the measurement timers.
    bool StartStopMeasure(bool start);
    bool IsMeasuring() const { return m_bMeasuring; }
    // Whether a measurement ran when a board change stopped it.
    bool m_bWasMeasuring = false;

    // The measurement lists, one per rate class and direction.
    void ClearMeasureLists();

private:
    platform::WindowHandle m_handle;
    bool m_bMeasuring = false;
    std::array<std::vector<SctLayoutor_PARAMETERS>, 8> m_MeasureLists;
};
