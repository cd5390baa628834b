#pragma once
// Layoutor's measurement window: runs a project against the models on the model server.
// InitMdiServer binds the element list to the models' signals through Simgate, reconciles the
// data-properties file with the signals (after asking), builds the DataQueue of bound
// parameters and writes the inputs' start values into the model. While measuring, four timers
// (9, 99, 999, 9999; rate classes 1, 10, 100 and 1000 ms) read the outputs and inputs of the
// parameters on the pages that are shown into their panels and write back one value a user
// changed per cycle. Timer 9 runs at the platform's minimum period (10 ms); a parameter whose
// rate is none of the four classes is never measured.
//
// Eight measurement lists, an input and a display list per class, follow the pages shown:
// AddBoardParameters / RemoveBoardParameters are called for every board change. Entries name
// panels by window handle, so a panel destroyed meanwhile costs nothing.
//
// Usage (all on the GUI thread, through the main window):
//   if (measure->InitMdiServer()) ... measure->StartStopMeasure(true);

#include "SctLayoutor_PARAMETERS.h"
#include "platform/WindowHandle.h"

#include <QObject>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CLayoutor_PARAMETERS;

class CLayoutorMeasureMDI : public QObject {
public:
    static constexpr std::uintptr_t IDT_MEASURE_1MS = 9;
    static constexpr std::uintptr_t IDT_MEASURE_10MS = 99;
    static constexpr std::uintptr_t IDT_MEASURE_100MS = 999;
    static constexpr std::uintptr_t IDT_MEASURE_1000MS = 9999;
    static constexpr int kClassCount = 4;
    static constexpr int kListCount = 2 * kClassCount;
    static constexpr std::size_t kInitialCapacity = 20;
    static constexpr std::size_t kCapacityStep = 10;

    CLayoutorMeasureMDI();

    platform::WindowHandle Handle() const { return m_handle; }

    // Binding, reconciliation, DataQueue and start values; false after a message (or after
    // Simgate's own message when nothing could be bound).
    bool InitMdiServer();
    // Resets the model-server client; false when no start-up ran since the last reset.
    bool ResetMdiServer();

    // Starts (false while measuring already) or stops (always true) the four timers.
    bool StartStopMeasure(bool start);
    bool IsMeasuring() const { return m_bMeasuring; }
    // Whether a measurement ran when a board change stopped it.
    bool m_bWasMeasuring = false;

    // The page's bound parameters enter the lists of their class and kind (once per
    // Objekt-ID); RemoveBoardParameters takes every entry of the page out of all eight lists.
    bool AddBoardParameters(platform::WindowHandle page);
    bool RemoveBoardParameters(platform::WindowHandle page);
    // Empties the eight lists and the DataQueue and forgets a measurement to restart: the
    // project is closed.
    void ClearMeasureLists();

    // One exchange of a rate class (0 to 3 for 1, 10, 100, 1000 ms).
    void MeasureCycle(int classIndex);
    bool SetStartValues();
    void OnTimer(std::uintptr_t id);

    // Steps of the binding.
    bool UpdateParameterKinds();
    bool ReconcileModelParameters(const std::vector<SctLayoutor_PARAMETERS>& newRows,
                                  const std::vector<SctLayoutor_PARAMETERS>& oldRows);
    bool AddModelParameterRow(const SctLayoutor_PARAMETERS& newRow);
    void BuildDataQueue(const std::vector<SctLayoutor_PARAMETERS>& newRows,
                        const std::vector<SctLayoutor_PARAMETERS>& oldRows);
    bool IsParameterQueued(int nParameterID) const;

    // List index of a class and kind: 2 * class for inputs, 2 * class + 1 for displays.
    static int ListIndex(int classIndex, bool display) { return 2 * classIndex + (display ? 1 : 0); }
    // The class of a rate (0 to 3), -1 for any other rate.
    static int ClassOfRate(int nAbtastrate);
    static std::uintptr_t TimerOfClass(int classIndex);
    static int PeriodOfClass(int classIndex);

    const std::vector<SctLayoutor_PARAMETERS>& MeasureList(int index) const { return m_MeasureLists.at(index); }
    const std::vector<SctLayoutor_PARAMETERS>& DataQueue() const { return m_DataQueue; }
    // Whether the timer of a faster class (0 to 2) is marked running.
    bool IsClassTimerRunning(int classIndex) const { return m_bTimerRunning.at(classIndex); }

    // "%d" of the first id, then ", " before each further id, ",\n" after the tenth and then
    // after every eleventh: the id list of the reconciliation's questions.
    static std::string FormatParameterIds(const std::vector<SctLayoutor_PARAMETERS>& rows);

private:
    void showPanelValues(const std::vector<SctLayoutor_PARAMETERS>& rows);
    void failDataConnection();
    void housekeepFasterTimers();
    bool failBinding();
    bool insertNewParameters(const std::vector<SctLayoutor_PARAMETERS>& newRows);
    bool removeOldParameters(const std::vector<SctLayoutor_PARAMETERS>& oldRows);
    bool regenerateDesign(bool heldDesign);
    bool rebindElementList();

    platform::WindowHandle m_handle;
    std::array<std::vector<SctLayoutor_PARAMETERS>, kListCount> m_MeasureLists;
    std::vector<SctLayoutor_PARAMETERS> m_DataQueue;
    bool m_bMeasuring = false;
    std::array<bool, kClassCount - 1> m_bTimerRunning{};
};
