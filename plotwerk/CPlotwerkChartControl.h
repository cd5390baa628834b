#pragma once
// The chart control of a chart window: chart type, data from a grid of texts, title, legend,
// series labels, axis titles and category-label spacing, drawn with Qt Charts. It takes no
// mouse or keyboard input, so clicks on it reach the window beneath.

#include "CPlotwerkChartData.h"

#include <QChartView>
#include <QList>
#include <QPointF>

class QAbstractSeries;
class QCategoryAxis;
class QValueAxis;

#include <string>
#include <vector>

class CPlotwerkChartControl : public QChartView {
    Q_OBJECT
public:
    enum Axis { AxisX = 0, AxisY = 1 };

    explicit CPlotwerkChartControl(QWidget* parent = nullptr);

    // The chart with everything the control was given. A control that was never shown keeps
    // what it is given and builds axes and series on its first show or when its chart is asked
    // for: a display of many register pages makes most of its charts without ever showing them.
    QChart* chart() const;

    // 1 bar, 3 line, 5 area, 7 step, 9 bars with lines; the three-dimensional 2, 4, 6 and 8
    // are drawn as their flat counterparts. The number given is the one kept.
    void setChartType(int type);
    int chartType() const { return m_chartType; }

    void setChartData(const layoutor::StringGrid& grid);
    const CPlotwerkChartData& chartData() const { return m_data; }

    void setTitleText(const std::string& text);
    void setShowLegend(bool show);
    void setSeriesLabelCount(int count);
    int seriesLabelCount() const { return static_cast<int>(m_seriesLabels.size()); }
    // Series counted from 1; outside 1..seriesLabelCount nothing happens.
    void setSeriesLabel(int series, const std::string& label);
    // All labels at once: the series are named once, not once per label.
    void setSeriesLabels(const std::vector<std::string>& labels);
    std::string seriesLabel(int series) const;
    void setAxisTitle(Axis axis, const std::string& text);
    // Every spacing-th category label is shown.
    void setLabelSpacing(int spacing);
    int labelSpacing() const { return m_labelSpacing; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void rebuild();
    bool replacePoints();
    QList<QPointF> linePoints(int series, bool stepped) const;
    void addBarSeries(int firstSeries, int lastSeries);
    void addLineSeries(int series, bool stepped);
    void addAreaSeries(int series);
    void addAttached(QAbstractSeries* series);
    void setUpAxes();
    void labelCategories();
    void nameSeries();
    QString seriesName(int index) const;

    bool m_built = false;
    QCategoryAxis* m_axisX = nullptr;
    QValueAxis* m_axisY = nullptr;
    std::string m_title;
    bool m_showLegend = false;
    int m_chartType = 1;
    int m_labelSpacing = 1;
    CPlotwerkChartData m_data;
    std::vector<std::string> m_seriesLabels;
    std::string m_axisTitles[2];
};
