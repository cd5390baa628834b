/*
 * A panel window showing one parameter through a label, a numeric edit and either a knob or a
 * switch button. SetProperties takes a parameter record in which sentinel values mean "leave as
 * is", stores the remaining fields in m_Params, sets up the controls and places the panel in its
 * tile. UpdateValue carries model values into the visible controls. GetValue hands back a value
 * the user changed, normalized where the parameter asks for it. Interaction flags, set by the
 * control signals, keep the two directions apart. m_nDialogReady gates all layout work until the
 * controls exist.
 */
#include "CDialdeckDlg.h"

#include "CDialdeckApp.h"
#include "CElementWindowFamily.h"
#include "CKel_Edit1.h"
#include "Dialdeck.h"
#include "PanelButton.h"
#include "PanelKnob.h"
#include "PanelLayout.h"
#include "PanelNormalization.h"
#include "PanelNumEdit.h"
#include "PanelNumberFormat.h"

#include "platform/MessageService.h"
#include "platform/Numbers.h"

#include <QMouseEvent>
#include <QPointer>
#include <QResizeEvent>

using dialdeck::PanelButton;
using dialdeck::PanelControl;
using dialdeck::PanelKnob;
using dialdeck::PanelLayout;
using dialdeck::PanelNormalization;
using dialdeck::PanelNumEdit;
using dialdeck::PanelNumberFormat;
using dialdeck::PanelStyleTable;

namespace {

// A real field holding exactly this value leaves the panel's setting unchanged; integer fields use
// any negative value for the same purpose.
constexpr double kUnchangedReal = -99.99;
// A text field equal to this text leaves the stored text unchanged.
constexpr const char* kUnchangedText = "PROPERTIES";
// A parameter kind equal to this text makes the panel an input panel; any other kind makes it an
// indicator.
constexpr const char* kInputKind = "Eingabe";
// The panel's size before it is placed: its template's 413 x 210 dialog units.
constexpr int kTemplateWidth = 620;
constexpr int kTemplateHeight = 341;

// Used for the record's text fields; the test goes through the text type's own comparison with a C
// string.
template <typename Text>
bool isSet(const Text& text)
{
    return !(text == kUnchangedText);
}

// The comparison is exact, so only the double -99.99 itself counts as unset.
bool isSet(double value)
{
    return value != kUnchangedReal;
}

} // namespace

// Only the base window is built here; the controls exist only after Create has run OnInitDialog.
CDialdeckDlg::CDialdeckDlg(CElementWindowFamily& family)
    : CElementWindow(family, TileTable::Elements)
{
}

bool CDialdeckDlg::Create(platform::WindowHandle parent, const CLayoutor_PARAMETERS* rec)
{
    // On failure this returns false without running OnInitDialog, so no controls are made.
    if (!CreateElement(parent, rec))
        return false;
    OnInitDialog();
    return true;
}

void CDialdeckDlg::OnInitDialog()
{
    // The template: caption, system menu with maximize box, modal frame and client edge; no
    // minimize box (a panel has nowhere to be minimized to) and no context help.
    setWindowStyle(platform::WindowStyle(platform::WS_CAPTION | platform::WS_SYSMENU | platform::WS_MAXIMIZEBOX
                                             | platform::DS_MODALFRAME,
                                         platform::WS_EX_CLIENTEDGE));
    setWindowTitle(QStringLiteral("Dialog"));
    // This resize happens before m_nDialogReady is set, so neither resizeEvent nor LayoutControls
    // acts on it.
    resize(kTemplateWidth, kTemplateHeight);
    CreateControls();
    ConnectControls();
    // Set before SetProperties, so the placement that SetProperties ends with finds a ready panel.
    m_nDialogReady = 1;

    // The stored record goes through a copy, so every stored setting is applied to the new
    // controls without SetProperties reading the same fields it writes.
    CLayoutor_PARAMETERS own;
    CLayoutor_PARAMETERS::Copy(&own, &m_Params);
    SetProperties(&own);

    // ApplyParameterart may have put an input panel's numeric edit into control mode; a button
    // panel's edit is forced back to an indicator showing the switch state, for example 1 with " -
    // Ein".
    if (m_Params.nDarstellung == PANEL_KIND_BUTTON) {
        m_pNumEdit->setMode(PanelNumEdit::kModeIndicator);
        ShowButtonState(m_pButton->isOn());
    }
}

void CDialdeckDlg::CreateControls()
{
    // All controls are children of the panel, so Qt deletes them with it.
    m_pKnob = new PanelKnob(this);
    m_pLabel = new CKel_Edit1(this);
    m_pLabel->setAlignment(Qt::AlignCenter);
    m_pNumEdit = new PanelNumEdit(this);
    m_pButton = new PanelButton(this);
    // The button starts hidden; ApplyKind later shows whichever of knob and button the record asks
    // for.
    m_pButton->hide();
}

void CDialdeckDlg::ConnectControls()
{
    // Moving the knob pointer mirrors the value into the numeric edit at once.
    connect(m_pKnob, &PanelKnob::pointerValueChanged, this,
            [this](double value) { m_pNumEdit->setNumericValue(value); });
    // A press on an input panel marks a user interaction and the knob as changed; mouse-up clears
    // only the interaction, so the changed flag waits for GetValue.
    connect(m_pKnob, &PanelKnob::mouseDown, this, [this] {
        if (IsInputPanel())
            m_bInteraction = m_bKnobChanged = 1;
    });
    connect(m_pKnob, &PanelKnob::mouseUp, this, [this] { m_bInteraction = 0; });

    // Edit values mirror into the knob; typed input has no mouse-up, so the interaction ends when
    // the edited value arrives.
    connect(m_pNumEdit, &PanelNumEdit::valueChanged, this, [this](double value) {
        m_pKnob->setRealValue(value);
        if (m_bNumEditChanged)
            m_bInteraction = 0;
    });
    connect(m_pNumEdit, &PanelNumEdit::keyDown, this, [this] {
        if (IsInputPanel())
            m_bInteraction = m_bNumEditChanged = 1;
    });

    // Each switch toggle is shown as 1 or 0 with an On/Off text in the numeric edit.
    connect(m_pButton, &PanelButton::valueChanged, this, [this](bool on) { ShowButtonState(on); });
    connect(m_pButton, &PanelButton::mouseDown, this, [this] {
        if (IsInputPanel())
            m_bInteraction = m_bButtonChanged = 1;
    });
    connect(m_pButton, &PanelButton::mouseUp, this, [this] { m_bInteraction = 0; });
}

void CDialdeckDlg::ShowButtonState(bool on)
{
    m_pNumEdit->setNumericValue(on ? 1.0 : 0.0);
    m_pNumEdit->setFormat(PanelNumberFormat::literal(on ? " - Ein" : " - Aus"));
}

bool CDialdeckDlg::IsInputPanel() const
{
    // Byte-for-byte text comparison; a kind that differs only in case or blanks is not an input.
    return m_Params.chParameterart == kInputKind;
}

// ---------------------------------------------------------------------------------------
// Applying a record

bool CDialdeckDlg::SetProperties(CLayoutor_PARAMETERS* rec)
{
    if (!rec)
        return false;
    // ApplyKind and ApplyParameterart run before ApplyControlPairs, because the third control's
    // handling reads the stored kind and the input/output decision.
    bool changed = ApplyTexts(*rec);
    changed |= ApplyKind(*rec);
    changed |= ApplyParameterart(*rec);
    changed |= ApplyUnitAndFormat(*rec);
    changed |= ApplyScale(*rec);
    changed |= ApplyRange(*rec);
    changed |= ApplyCommonStyles(*rec, AllCommonStyles);
    changed |= ApplyControlPairs(*rec);
    // A changed record lets each conversion error message appear once more.
    if (changed)
        m_bNormalizeErrorShown = m_bDenormalizeErrorShown = false;
    // Placement runs on every call, even when no field changed.
    PlaceInTile();
    return changed;
}

bool CDialdeckDlg::ApplyTexts(const CLayoutor_PARAMETERS& rec)
{
    bool changed = false;
    if (isSet(rec.chName)) {
        // The name becomes the window title, and the short name becomes the label text.
        m_Params.chName = rec.chName.view();
        setWindowTitle(QString::fromUtf8(m_Params.chName.c_str()));
        changed = true;
    }
    if (isSet(rec.chKurzbezeichnung)) {
        m_Params.chKurzbezeichnung = rec.chKurzbezeichnung.view();
        m_pLabel->SET_EDIT_GRAPHMODE(1);
        m_pLabel->SET_EDIT_TEXT(m_Params.chKurzbezeichnung.c_str());
        changed = true;
    }
    return changed;
}

bool CDialdeckDlg::ApplyKind(const CLayoutor_PARAMETERS& rec)
{
    // A kind other than knob or button is still stored, but it changes no visibility and reports
    // no change.
    if (rec.nDarstellung < 0)
        return false;
    m_Params.nDarstellung = rec.nDarstellung;
    if (rec.nDarstellung == PANEL_KIND_KNOB) {
        m_pKnob->setVisible(true);
        m_pButton->setVisible(false);
        return true;
    }
    if (rec.nDarstellung == PANEL_KIND_BUTTON) {
        m_pKnob->setVisible(false);
        m_pButton->setVisible(true);
        return true;
    }
    return false;
}

bool CDialdeckDlg::ApplyParameterart(const CLayoutor_PARAMETERS& rec)
{
    if (!isSet(rec.chParameterart))
        return false;
    // The modes of all three controls follow the input/output decision: control or switch for
    // input, indicator otherwise.
    m_Params.chParameterart = rec.chParameterart.view();
    const bool input = IsInputPanel();
    m_pNumEdit->setMode(input ? PanelNumEdit::kModeControl : PanelNumEdit::kModeIndicator);
    m_pKnob->setPointerMode(input ? PanelKnob::kPointerControl : PanelKnob::kPointerIndicator);
    m_pButton->setMode(input ? PanelButton::kModeSwitch : PanelButton::kModeIndicator);
    return true;
}

bool CDialdeckDlg::ApplyUnitAndFormat(const CLayoutor_PARAMETERS& rec)
{
    bool changed = false;
    // The internal unit is only stored; it does not touch the display format.
    if (isSet(rec.chEinheit)) {
        m_Params.chEinheit = rec.chEinheit.view();
        changed = true;
    }
    const bool unitSet = isSet(rec.chAngezeigteEinheit);
    // The format is rebuilt when either the displayed unit or the decimals are given, with the
    // stored value for the other. For example, decimals 2 with an unset unit gives two decimals
    // and the old displayed unit.
    if (!unitSet && rec.nKommastellen < 0)
        return changed;
    if (unitSet)
        m_Params.chAngezeigteEinheit = rec.chAngezeigteEinheit.view();
    if (rec.nKommastellen >= 0)
        m_Params.nKommastellen = rec.nKommastellen;
    m_pNumEdit->setFormat(PanelNumberFormat::numberWithUnit(m_Params.nKommastellen,
                                                            m_Params.chAngezeigteEinheit.str()));
    return true;
}

bool CDialdeckDlg::ApplyScale(const CLayoutor_PARAMETERS& rec)
{
    bool changed = false;
    // Any non-negative value is stored, but only 0 or 1 counts as a change; for example, 2 is kept
    // but reports nothing. Scale text and start value are only stored here.
    if (rec.nAutomEinheitsanpassung >= 0) {
        m_Params.nAutomEinheitsanpassung = rec.nAutomEinheitsanpassung;
        changed |= rec.nAutomEinheitsanpassung <= 1;
    }
    if (isSet(rec.chSkala)) {
        m_Params.chSkala = rec.chSkala.view();
        changed = true;
    }
    if (isSet(rec.dStartwert)) {
        m_Params.dStartwert = rec.dStartwert;
        changed = true;
    }
    if (rec.nBereichsanpassung >= 0) {
        m_Params.nBereichsanpassung = rec.nBereichsanpassung;
        changed |= rec.nBereichsanpassung <= 1;
    }
    return changed;
}

bool CDialdeckDlg::ApplyRange(const CLayoutor_PARAMETERS& rec)
{
    bool changed = false;
    // Range limits go to the knob axis and the edit bounds; the limit values below are stored
    // only.
    if (isSet(rec.dWertebereichMin)) {
        m_Params.dWertebereichMin = rec.dWertebereichMin;
        m_pKnob->setAxisMinimum(rec.dWertebereichMin);
        m_pNumEdit->setMinimum(rec.dWertebereichMin);
        changed = true;
    }
    if (isSet(rec.dWertebereichMax)) {
        m_Params.dWertebereichMax = rec.dWertebereichMax;
        m_pKnob->setAxisMaximum(rec.dWertebereichMax);
        m_pNumEdit->setMaximum(rec.dWertebereichMax);
        changed = true;
    }
    if (isSet(rec.dGrenzwertMin)) {
        m_Params.dGrenzwertMin = rec.dGrenzwertMin;
        changed = true;
    }
    if (isSet(rec.dGrenzwertMax)) {
        m_Params.dGrenzwertMax = rec.dGrenzwertMax;
        changed = true;
    }
    return changed;
}

bool CDialdeckDlg::ApplyControlPairs(const CLayoutor_PARAMETERS& rec)
{
    // An input panel takes the input pairs, every other panel the output pairs.
    const bool input = IsInputPanel();
    // References into m_Params, so the writes below land in the input or the output pair.
    int& c1Visible = input ? m_Params.nC1InVisible : m_Params.nC1OutVisible;
    int& c1Style = input ? m_Params.nC1InStyle : m_Params.nC1OutStyle;
    int& c2Visible = input ? m_Params.nC2InVisible : m_Params.nC2OutVisible;
    int& c2Style = input ? m_Params.nC2InStyle : m_Params.nC2OutStyle;
    const int recC1Visible = input ? rec.nC1InVisible : rec.nC1OutVisible;
    const int recC1Style = input ? rec.nC1InStyle : rec.nC1OutStyle;
    const int recC2Visible = input ? rec.nC2InVisible : rec.nC2OutVisible;
    const int recC2Style = input ? rec.nC2InStyle : rec.nC2OutStyle;

    bool changed = false;
    // Pair 1 drives the label and pair 2 the numeric edit: a positive value shows, 0 hides, a
    // negative value leaves it as is. Style numbers are stored only and count as no change.
    if (recC1Visible >= 0) {
        c1Visible = recC1Visible;
        m_pLabel->setVisible(recC1Visible > 0);
        changed = true;
    }
    if (recC1Style >= 0)
        c1Style = recC1Style;
    if (recC2Visible >= 0) {
        c2Visible = recC2Visible;
        m_pNumEdit->setVisible(recC2Visible > 0);
        changed = true;
    }
    if (recC2Style >= 0)
        c2Style = recC2Style;
    // The third pair belongs to the knob or the button and goes through its own rule.
    changed |= ApplyThirdControl(input ? rec.nC3InVisible : rec.nC3OutVisible,
                                 input ? rec.nC3InStyle : rec.nC3OutStyle);
    return changed;
}

bool CDialdeckDlg::ApplyThirdControl(int visible, int style)
{
    const bool input = IsInputPanel();
    const bool knobKind = m_Params.nDarstellung == PANEL_KIND_KNOB;
    bool changed = false;
    if (visible >= 0) {
        (input ? m_Params.nC3InVisible : m_Params.nC3OutVisible) = visible;
        // Zero hides both knob and button; a positive value shows only the one of the current kind
        // and leaves the other as it was.
        if (visible == 0) {
            m_pKnob->setVisible(false);
            m_pButton->setVisible(false);
        } else if (knobKind) {
            m_pKnob->setVisible(true);
        } else {
            m_pButton->setVisible(true);
        }
        changed = true;
    }
    if (style >= 0) {
        (input ? m_Params.nC3InStyle : m_Params.nC3OutStyle) = style;
        // The style number is translated per control kind and direction before it reaches the
        // control.
        if (knobKind)
            m_pKnob->setStyleNumber(PanelStyleTable::controlStyle(PanelControl::Knob, input, style));
        else
            m_pButton->setStyleNumber(PanelStyleTable::controlStyle(PanelControl::Button, input, style));
        changed = true;
    }
    return changed;
}

// ---------------------------------------------------------------------------------------
// Placement

bool CDialdeckDlg::PlaceInTile()
{
    // Placing resizes the panel; that resize must not place it once more.
    const bool wasPlacing = m_bPlacing;
    m_bPlacing = true;
    const bool placed = CElementWindow::PlaceInTile();
    // The previous value is restored rather than false, so a nested placement does not end the
    // guard of an outer one early.
    m_bPlacing = wasPlacing;
    return placed;
}

void CDialdeckDlg::LayoutControls()
{
    // Before OnInitDialog finishes, or after onDestroy, the controls are not positioned.
    if (!m_nDialogReady)
        return;
    const QRect client = clientRect();
    const auto place = [&](QWidget* control, const dialdeck::PanelBox& box) {
        // Each box is scaled to the client size and shifted to the client's top-left, then raised
        // above its siblings.
        control->setGeometry(PanelLayout::place(box, client.size()).translated(client.topLeft()));
        control->raise();
    };
    place(m_pLabel, PanelLayout::kLabel);
    place(m_pNumEdit, PanelLayout::kNumEdit);
    // The numeric edit is placed before its font is set, because the point size is derived from
    // its placed height.
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(PanelLayout::numEditPointSize(m_pNumEdit->height()));
    m_pNumEdit->setFont(font);
    // Only the control of the current kind is positioned; the hidden one keeps its old geometry.
    place(m_Params.nDarstellung == PANEL_KIND_KNOB ? static_cast<QWidget*>(m_pKnob) : m_pButton,
          PanelLayout::kKnobOrButton);
}

void CDialdeckDlg::OnSize()
{
    const int arrangement = m_Params.nArrangement;
    const int tile = m_Params.nGraficElementNo;
    // While maximized, arrangement and tile number are set to 1 only for this placement and
    // restored afterwards, so the stored tile survives.
    if (m_bMaximized) {
        m_Params.nArrangement = 1;
        m_Params.nGraficElementNo = 1;
    }
    PlaceInTile();
    // The parent gets a posted paint message after each placement.
    platform::postMessage(m_Params.pParent, platform::WM_PAINT);
    m_Params.nArrangement = arrangement;
    m_Params.nGraficElementNo = tile;
}

void CDialdeckDlg::SetMaximized(bool maximized)
{
    m_bMaximized = maximized;
    // Before the panel is ready, the state is only recorded.
    if (m_nDialogReady)
        OnSize();
}

void CDialdeckDlg::resizeEvent(QResizeEvent* event)
{
    CElementWindow::resizeEvent(event);
    // Resizes caused by the placement itself are skipped through m_bPlacing; any other resize
    // places the panel again.
    if (m_nDialogReady && !m_bPlacing)
        OnSize();
}

void CDialdeckDlg::onMaximizeBox()
{
    SetMaximized(!m_bMaximized);
}

void CDialdeckDlg::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double click on the caption switches between maximized and the tile, as the
    // maximize box does.
    if (windowStyle().hasCaption() && event->position().y() < clientRect().top()) {
        SetMaximized(!m_bMaximized);
        event->accept();
        return;
    }
    CElementWindow::mouseDoubleClickEvent(event);
}

// ---------------------------------------------------------------------------------------
// Messages

bool CDialdeckDlg::windowMessage(platform::WindowMessageEvent& message)
{
    const platform::WindowMessage& m = message.message();
    // Every message of this kind is consumed, but only the one with this exact parameter pair
    // places the panel again.
    if (m.message == WM_KEL_EDIT_NOTIFY) {
        if (m.wParam == KEL_EDIT_NOTIFY_WPARAM && m.lParam == KEL_EDIT_NOTIFY_LPARAM)
            PlaceInTile();
        return true;
    }
    return CElementWindow::windowMessage(message);
}

void CDialdeckDlg::onDestroy()
{
    CElementWindow::onDestroy();
    // Cleared after the base teardown, so later resizes and SetMaximized calls do no layout.
    m_nDialogReady = 0;
}

// ---------------------------------------------------------------------------------------
// Values

bool CDialdeckDlg::AnyInputFlag() const
{
    return m_bInteraction || m_bKnobChanged || m_bNumEditChanged || m_bButtonChanged;
}

bool CDialdeckDlg::UpdateValue(const CLayoutor_PARAMETERS& rec)
{
    // Nothing jumps under the user's hand.
    if (AnyInputFlag())
        return true;
    // The guard is taken before the conversion, because a conversion error shows a message box
    // during which the host may destroy the panel.
    const QPointer<CDialdeckDlg> self(this);
    double shown = rec.dValue;
    // A failed conversion yields 0, and 0 is shown.
    if (PanelNormalization::converts(m_Params.nWertNormiert))
        shown = Denormalize(rec.dValue).value_or(0.0);
    // A destroyed panel still reports true, as if the update went through.
    if (!StillAlive(self))
        return true;
    // Only visible controls whose value differs are set.
    if (m_pKnob->isVisible() && m_pKnob->realValue() != shown)
        m_pKnob->setRealValue(shown);
    if (m_pNumEdit->isVisible() && m_pNumEdit->numericValue() != shown)
        m_pNumEdit->setNumericValue(shown);
    // The button follows the raw model value, never converted.
    const bool on = rec.dValue > 0.5;
    if (m_pButton->isVisible() && m_pButton->isOn() != on)
        m_pButton->setOn(on);
    return true;
}

int CDialdeckDlg::GetValue(const CLayoutor_PARAMETERS& rec)
{
    // Knob first, then numeric edit, then button; at most one value is handed back per call, and
    // the button value is never converted.
    if (m_pKnob->isVisible() && m_bKnobChanged)
        return HandBack(m_pKnob->realValue(), true, m_bKnobChanged, rec.pdValue);
    if (m_pNumEdit->isVisible() && m_bNumEditChanged)
        return HandBack(m_pNumEdit->numericValue(), true, m_bNumEditChanged, rec.pdValue);
    if (m_pButton->isVisible() && m_bButtonChanged)
        return HandBack(m_pButton->isOn() ? 1.0 : 0.0, false, m_bButtonChanged, rec.pdValue);
    return 0;
}

int CDialdeckDlg::HandBack(double value, bool convert, std::uint8_t& changedFlag, double* target)
{
    const QPointer<CDialdeckDlg> self(this);
    std::optional<double> result = value;
    if (convert && PanelNormalization::converts(m_Params.nWertNormiert))
        result = Normalize(value);
    if (!StillAlive(self))
        return 0;
    // While the user still holds the control, the flag stays set, so the next GetValue hands the
    // value back again. Otherwise it is cleared even when nothing is written below.
    if (!m_bInteraction)
        changedFlag = 0;
    // A value that cannot be converted, or no place to put it, hands nothing back.
    if (!result || !target)
        return 0;
    *target = *result;
    return 1;
}

std::optional<double> CDialdeckDlg::Normalize(double shown)
{
    const auto result = PanelNormalization::normalize(
        m_Params.nWertNormiert, m_Params.dWertebereichMin, m_Params.dWertebereichMax, shown);
    // Each error message is shown at most once until SetProperties changes something.
    if (!result)
        ReportConversionError("Fehler bei der Ermittlung des normierten Wertes von Parameter mit ID\n\n\t",
                              m_bNormalizeErrorShown);
    return result;
}

std::optional<double> CDialdeckDlg::Denormalize(double normed)
{
    const auto result = PanelNormalization::denormalize(
        m_Params.nWertNormiert, m_Params.dWertebereichMin, m_Params.dWertebereichMax, normed);
    if (!result)
        ReportConversionError("Fehler bei der Umsetzung des normierten Wertes von Parameter mit ID\n\n\t",
                              m_bDenormalizeErrorShown);
    return result;
}

bool CDialdeckDlg::StillAlive(const QPointer<CDialdeckDlg>& self)
{
    // A conversion message waits in an event loop, in which the host may destroy the panel.
    return self && !self->isDestroyed();
}

void CDialdeckDlg::ReportConversionError(const char* what, bool& shown)
{
    if (shown)
        return;
    shown = true;
    const char* caption = Family().AppName();
    // The message ends with the parameter ID; a null application name gives an empty caption.
    platform::messageBox(what + platform::Numbers::formatInt(m_Params.nParameterID),
                         caption ? caption : "");
}
