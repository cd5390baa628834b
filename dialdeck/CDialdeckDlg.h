#pragma once
// A panel: one parameter shown with a label, a numeric display and either a knob or an
// on/off button. Input panels ("Eingabe") let the user change the value; the user's work is
// tracked in four input flags that the manager's polling reads and clears.

#include "CElementWindow.h"

#include <QPointer>

#include <cstdint>
#include <optional>
#include <string>

class CKel_Edit1;
class QMouseEvent;
class QResizeEvent;

namespace dialdeck {
class PanelButton;
class PanelKnob;
class PanelNumEdit;
}

class CDialdeckDlg : public CElementWindow {
public:
    explicit CDialdeckDlg(CElementWindowFamily& family);

    // Copies the record, creates the panel hidden over parent and applies the copy.
    bool Create(platform::WindowHandle parent, const CLayoutor_PARAMETERS* rec);
    bool SetProperties(CLayoutor_PARAMETERS* rec) override;
    bool PlaceInTile() override;
    void LayoutControls() override;

    // The manager's value exchange.
    bool UpdateValue(const CLayoutor_PARAMETERS& rec);
    int GetValue(const CLayoutor_PARAMETERS& rec);
    // Displayed value <-> normalised value by the panel's mode and range; empty (after the
    // panel's one message) when the conversion is impossible. The message box runs an event
    // loop: the panel may be destroyed when these return.
    std::optional<double> Normalize(double shown);
    std::optional<double> Denormalize(double normed);

    bool IsInputPanel() const;
    // Maximizing fills the parent's client area; the stored arrangement stays.
    void SetMaximized(bool maximized);
    bool IsMaximized() const { return m_bMaximized; }

    dialdeck::PanelKnob* Knob() const { return m_pKnob; }
    dialdeck::PanelNumEdit* NumEdit() const { return m_pNumEdit; }
    dialdeck::PanelButton* Button() const { return m_pButton; }
    CKel_Edit1* Label() const { return m_pLabel; }

    bool IsInteracting() const { return m_bInteraction != 0; }
    bool KnobChanged() const { return m_bKnobChanged != 0; }
    bool NumEditChanged() const { return m_bNumEditChanged != 0; }
    bool ButtonChanged() const { return m_bButtonChanged != 0; }

protected:
    bool windowMessage(platform::WindowMessageEvent& message) override;
    void onDestroy() override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void onMaximizeBox() override;
    bool showsMaximized() const override { return m_bMaximized; }

private:
    void OnInitDialog();
    void CreateControls();
    void ConnectControls();
    void OnSize();
    void ShowButtonState(bool on);
    bool AnyInputFlag() const;

    bool ApplyTexts(const CLayoutor_PARAMETERS& rec);
    bool ApplyKind(const CLayoutor_PARAMETERS& rec);
    bool ApplyParameterart(const CLayoutor_PARAMETERS& rec);
    bool ApplyUnitAndFormat(const CLayoutor_PARAMETERS& rec);
    bool ApplyScale(const CLayoutor_PARAMETERS& rec);
    bool ApplyRange(const CLayoutor_PARAMETERS& rec);
    bool ApplyControlPairs(const CLayoutor_PARAMETERS& rec);
    bool ApplyThirdControl(int visible, int style);

    // Writes a user value to the caller's double; clears the changed flag once the user let go.
    int HandBack(double value, bool convert, std::uint8_t& changedFlag, double* target);
    void ReportConversionError(const char* what, bool& shown);
    static bool StillAlive(const QPointer<CDialdeckDlg>& self);

    std::uint8_t m_bInteraction = 0;
    std::uint8_t m_bKnobChanged = 0;
    std::uint8_t m_bNumEditChanged = 0;
    std::uint8_t m_bButtonChanged = 0;
    int m_nDialogReady = 0;

    dialdeck::PanelKnob* m_pKnob = nullptr;
    CKel_Edit1* m_pLabel = nullptr;
    dialdeck::PanelNumEdit* m_pNumEdit = nullptr;
    dialdeck::PanelButton* m_pButton = nullptr;

    bool m_bMaximized = false;
    bool m_bPlacing = false;
    // Each conversion message is shown once until the panel's record changes: the manager
    // polls on a timer, and a box at every tick would pile up.
    bool m_bNormalizeErrorShown = false;
    bool m_bDenormalizeErrorShown = false;
};
