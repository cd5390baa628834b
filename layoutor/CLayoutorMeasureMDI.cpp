#include "CLayoutorMeasureMDI.h"

#include "platform/Trace.h"

CLayoutorMeasureMDI::CLayoutorMeasureMDI()
{
    setObjectName(QStringLiteral("CLayoutorMeasureMDI"));
    m_handle = platform::WindowHandle::of(this);
}

bool CLayoutorMeasureMDI::InitMdiServer()
{
    PLATFORM_TRACE("Layoutor: Modellserver wird nicht unterstuetzt, Projekt ohne Modelle geoeffnet\n");
    return false;
}

bool CLayoutorMeasureMDI::StartStopMeasure(bool start)
{
    if (start) {
        PLATFORM_TRACE("Layoutor: Messung ohne Modellserver nicht moeglich\n");
        return false;
    }
    m_bMeasuring = false;
    return true;
}

void CLayoutorMeasureMDI::ClearMeasureLists()
{
    for (auto& list : m_MeasureLists)
        list.clear();
}
