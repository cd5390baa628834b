// Applying a record to a chart window: every field not at its "unchanged" value is applied and
// kept in the window's copy of the record.
#include "CPlotwerkDlg.h"

#include "CKel_Edit1.h"
#include "CPlotwerkChartControl.h"

#include <QDateEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

constexpr const char* kTextUnchanged = "PROPERTIES";
constexpr const char* kStringUnchanged = "STYLES";
constexpr platform::ColorRef kWhite = platform::Colour::rgb(255, 255, 255);

bool isValidChartType(int type)
{
    return type >= 1 && type <= 9;
}

} // namespace

bool CPlotwerkDlg::SetProperties(CLayoutor_PARAMETERS* rec)
{
    if (rec == nullptr)
        return false;
    bool changed = ApplyTexts(*rec);
    changed |= ApplyCommonStyles(*rec, AllCommonStyles);
    // The label spacing before the data: series attached to an axis of every row label lay
    // out all of them, many times over.
    changed |= ApplyAxes(*rec);
    changed |= ApplyChart(*rec);
    changed |= ApplyFields(*rec);
    changed |= ApplyRadioChoice(*rec);
    changed |= ApplyButtonFlags(*rec);
    ApplyDate(*rec);
    if (m_Params.nVisible > 0 || isVisible())
        PlaceInTile();
    return changed;
}

bool CPlotwerkDlg::ApplyTexts(CLayoutor_PARAMETERS& rec)
{
    bool changed = false;
    if (rec.chName != kTextUnchanged) {
        m_Params.chName = rec.chName.view();
        setWindowTitle(QString::fromUtf8(m_Params.chName.c_str()));
        changed = true;
    }
    if (rec.chKurzbezeichnung != kTextUnchanged) {
        m_Params.chKurzbezeichnung = rec.chKurzbezeichnung.view();
        m_chart->setTitleText(m_Params.chKurzbezeichnung.str());
        changed = true;
    }
    return changed;
}

bool CPlotwerkDlg::ApplyChart(CLayoutor_PARAMETERS& rec)
{
    bool changed = false;
    if (rec.nChartVisible >= 0) {
        m_Params.nChartVisible = rec.nChartVisible;
        m_chart->setVisible(rec.nChartVisible != 0);
        changed = true;
    }
    if (rec.nChartType >= 0) {
        // Types outside the chart's numbering become a bar chart, also in the caller's record.
        if (!isValidChartType(rec.nChartType))
            rec.nChartType = 1;
        m_Params.nChartType = rec.nChartType;
        m_chart->setChartType(rec.nChartType);
        changed = true;
    }
    changed |= ApplyChartData(rec);
    if (rec.nChartOption >= 0) {
        m_Params.nChartOption = rec.nChartOption;
        m_chart->setShowLegend(rec.nChartOption != 0);
        changed = true;
    }
    if (!rec.arrLabels.empty()) {
        m_Params.arrLabels = rec.arrLabels;
        m_chart->setSeriesLabels(m_Params.arrLabels);
        changed = true;
    }
    return changed;
}

// The row labels go into column 0 of the caller's grid, then the chart shows a copy of it.
bool CPlotwerkDlg::ApplyChartData(CLayoutor_PARAMETERS& rec)
{
    bool changed = false;
    if (!rec.arrValues.empty()) {
        m_Params.arrValues = rec.arrValues;
        m_Params.nValueCount = rec.nValueCount;
        layoutor::StringGrid* grid = rec.pSafeArray;
        const std::size_t count = static_cast<std::size_t>(std::max(0, rec.nValueCount));
        for (std::size_t i = 0; grid != nullptr && i < count && i < m_Params.arrValues.size(); ++i) {
            if (grid->isValid(i, 0))
                grid->at(i, 0) = m_Params.arrValues[i];
        }
        changed = true;
    }
    if (rec.pSafeArray != nullptr) {
        m_Params.pSafeArray = rec.pSafeArray;
        m_chart->setChartData(*rec.pSafeArray);
        changed = true;
    }
    return changed;
}

bool CPlotwerkDlg::ApplyAxes(const CLayoutor_PARAMETERS& rec)
{
    bool changed = false;
    if (rec.cstrAxisTitleX != kStringUnchanged) {
        m_Params.cstrAxisTitleX = rec.cstrAxisTitleX;
        m_chart->setAxisTitle(CPlotwerkChartControl::AxisX, m_Params.cstrAxisTitleX);
        changed = true;
    }
    if (rec.cstrAxisTitleY != kStringUnchanged) {
        m_Params.cstrAxisTitleY = rec.cstrAxisTitleY;
        m_chart->setAxisTitle(CPlotwerkChartControl::AxisY, m_Params.cstrAxisTitleY);
        changed = true;
    }
    if (rec.nLabelSpacing >= 1) {
        m_Params.nLabelSpacing = rec.nLabelSpacing;
        m_chart->setLabelSpacing(rec.nLabelSpacing);
        changed = true;
    }
    return changed;
}

void CPlotwerkDlg::ShowGraphText(CKel_Edit1& field, const std::string& text)
{
    field.SET_EDIT_GRAPHMODE(1);
    field.SET_EDIT_TEXT(text.c_str());
    field.SET_EDIT_BKCOLOR(kWhite);
}

// One text field with its visible flag and text; a choice button, if any, shares the flag.
bool CPlotwerkDlg::ApplyField(int visible, const std::string& text, CKel_Edit1& field, QWidget* choice,
                              int& storedVisible, std::string& storedText)
{
    bool changed = false;
    if (visible >= 0) {
        storedVisible = visible;
        field.setVisible(visible != 0);
        if (choice != nullptr)
            choice->setVisible(visible != 0);
        changed = true;
    }
    if (text != kStringUnchanged) {
        storedText = text;
        ShowGraphText(field, storedText);
        changed = true;
    }
    return changed;
}

bool CPlotwerkDlg::ApplyFields(const CLayoutor_PARAMETERS& rec)
{
    bool changed = ApplyField(rec.nTitleVisible, rec.cstrTitle, *m_title, nullptr, m_Params.nTitleVisible,
                              m_Params.cstrTitle);
    changed |= ApplyField(rec.nValue1Visible, rec.cstrValue1, *m_value1, m_choice1, m_Params.nValue1Visible,
                          m_Params.cstrValue1);
    changed |= ApplyField(rec.nValue2Visible, rec.cstrValue2, *m_value2, m_choice2, m_Params.nValue2Visible,
                          m_Params.cstrValue2);
    return changed;
}

// Sets the choice buttons only; the owner is not told, it sent the choice itself.
bool CPlotwerkDlg::ApplyRadioChoice(const CLayoutor_PARAMETERS& rec)
{
    if (rec.nRadioChoice < 0)
        return false;
    m_Params.nRadioChoice = rec.nRadioChoice;
    const bool second = rec.nRadioChoice == 2;
    m_choice1->setChecked(!second);
    m_choice2->setChecked(second);
    m_choice1->update();
    return true;
}

// Pairs (visible, enabled) for the eight navigation buttons, then the date feature.
bool CPlotwerkDlg::ApplyButtonFlags(const CLayoutor_PARAMETERS& rec)
{
    bool changed = false;
    for (std::size_t i = 0; i < m_navigation.size(); ++i) {
        const int visible = rec.nButtonFlags[2 * i];
        const int enabled = rec.nButtonFlags[2 * i + 1];
        if (visible >= 0) {
            m_Params.nButtonFlags[2 * i] = visible;
            m_navigation[i]->setVisible(visible != 0);
            changed = true;
        }
        if (enabled >= 0) {
            m_Params.nButtonFlags[2 * i + 1] = enabled;
            m_navigation[i]->setEnabled(enabled != 0);
            changed = true;
        }
    }
    const int dateFeature = rec.nButtonFlags[16];
    if (dateFeature >= 0) {
        m_Params.nButtonFlags[16] = dateFeature;
        if (dateFeature != 0) {
            m_dateField->setVisible(true);
        } else {
            m_dateField->setVisible(false);
            m_datePicker->setVisible(false);
        }
        changed = true;
    }
    return changed;
}

// The date shown is no change of its own.
void CPlotwerkDlg::ApplyDate(const CLayoutor_PARAMETERS& rec)
{
    if (rec.codtDate == layoutor::DatedValue(1111, 1, 1) || !rec.codtDate.isValid())
        return;
    m_Params.codtDate = rec.codtDate;
    m_datePicker->setDate(rec.codtDate.dateTime().toQDate());
    ShowGraphText(*m_dateField, m_datePicker->text().toStdString());
}
