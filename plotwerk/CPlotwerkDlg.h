#pragma once
// A chart window: the chart control with a title field above it and, below it, two choice
// buttons with value fields, eight navigation buttons and a date field that turns into a date
// picker. What it shows arrives as records (SetProperties); what the user does leaves as a
// posted WM_PLOTWERK_COMMAND to the record's pOwnerWnd.

#include "CElementWindow.h"

#include <QFont>
#include <QSize>
#include <QString>

#include <array>
#include <optional>

class CKel_Edit1;
class CPlotwerkChartControl;
class QDateEdit;
class QPushButton;
class QRadioButton;

class CPlotwerkDlg : public CElementWindow {
public:
    enum ControlId {
        IDC_CHART = 2000,
        IDC_TITLE = 2004,
        IDC_PREV3 = 2005,
        IDC_PREV2 = 2006,
        IDC_PREV1 = 2007,
        IDC_NEXT1 = 2008,
        IDC_NEXT2 = 2009,
        IDC_NEXT3 = 2010,
        IDC_CHOICE1 = 2011,
        IDC_CHOICE2 = 2012,
        IDC_VALUE1 = 2015,
        IDC_VALUE2 = 2016,
        IDC_PREV4 = 2017,
        IDC_NEXT4 = 2018,
        IDC_DATE_PICKER = 2019,
        IDC_DATE_FIELD = 2020,
    };

    explicit CPlotwerkDlg(CElementWindowFamily& family);
    ~CPlotwerkDlg() override;

    // Copies the record, builds the controls hidden and applies the copy.
    bool Create(platform::WindowHandle parent, const CLayoutor_PARAMETERS* rec);
    bool SetProperties(CLayoutor_PARAMETERS* rec) override;
    void LayoutControls() override;
    // The date choice ends: a day other than the stored one is reported to the owner.
    void OnDateCloseUp();

    QWidget* Control(int id) const;
    CPlotwerkChartControl& ChartControl() const { return *m_chart; }
    bool IsDialogReady() const { return m_bDialogReady != 0; }
    bool IsDateChoice() const { return m_bDateChoice != 0; }

    // A control's rectangle for a box in the frame from -1000 to +1000 (y upwards) laid over
    // the client rectangle.
    static QRect BoxToClient(const QRect& client, int left, int top, int right, int bottom);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void onDestroy() override;

private:
    // The controls are the last children, in layout order, and created.
    bool ControlsStackedInLayoutOrder() const;
    struct NavigationButton {
        int id;
        int command;
        const char* text;
    };
    static const std::array<NavigationButton, 8> kNavigationButtons;

    void BuildControls();
    void BuildDatePicker();
    void EnsureCalendar();
    void OnInitDialog();
    void OnChoice(int choice);
    void PostCommand(int wParam) const;
    bool IsDateFeatureOn() const;
    void ShowDateField(bool showField);

    // Applying a record, in its order of steps.
    bool ApplyTexts(CLayoutor_PARAMETERS& rec);
    bool ApplyAxes(const CLayoutor_PARAMETERS& rec);
    bool ApplyChart(CLayoutor_PARAMETERS& rec);
    bool ApplyChartData(CLayoutor_PARAMETERS& rec);
    bool ApplyFields(const CLayoutor_PARAMETERS& rec);
    bool ApplyField(int visible, const std::string& text, CKel_Edit1& field, QWidget* choice,
                    int& storedVisible, std::string& storedText);
    bool ApplyRadioChoice(const CLayoutor_PARAMETERS& rec);
    bool ApplyButtonFlags(const CLayoutor_PARAMETERS& rec);
    void ApplyDate(const CLayoutor_PARAMETERS& rec);
    static void ShowGraphText(CKel_Edit1& field, const std::string& text);

    CPlotwerkChartControl* m_chart = nullptr;
    CKel_Edit1* m_title = nullptr;
    CKel_Edit1* m_value1 = nullptr;
    CKel_Edit1* m_value2 = nullptr;
    QRadioButton* m_choice1 = nullptr;
    QRadioButton* m_choice2 = nullptr;
    std::array<QPushButton*, 8> m_navigation{};
    // What each navigation label was last fitted to: its button's size and text, and the font
    // it got. Fitting measures the text in up to a dozen font sizes; a window is laid out anew
    // with every record it gets.
    struct FittedLabel {
        QSize size;
        QString text;
        QFont font;
    };
    std::array<std::optional<FittedLabel>, 8> m_fitted{};
    CKel_Edit1* m_dateField = nullptr;
    QDateEdit* m_datePicker = nullptr;
    QWidget* m_calendarPopup = nullptr;
    int m_bDialogReady = 0;
    int m_bDateChoice = 0;
};
