#pragma once
// A chart set over a throw-away project (data folder with "Projekte/<name>/"), whose blocks are
// recorded as they are handed over, with copies of their value arrays.

#include "DataTestProject.h"

#include "sonnwacht/charts/CChartSet.h"

#include "CLayoutor_PARAMETERS.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

struct HandedBlock {
    int number;
    std::unique_ptr<CLayoutor_PARAMETERS> rec;
    layoutor::StringGrid grid; // what pSafeArray pointed to, if anything
    bool hasGrid;

    // A block made by the record's constructor with only the date set.
    bool isDateOnly() const;
    std::string cell(std::size_t row, std::size_t column) const { return grid.at(row, column); }
};

class ChartTest : public ::testing::Test {
protected:
    // A project of `inverters` inverters (addresses "1", "2", ...), first daily file and first
    // yield file on `first`, Today fixed.
    void open(int inverters, int intervall, const platform::DateTime& today, const platform::DateTime& first,
              int rowsPerChart = 10);
    void TearDown() override;

    // The blocks handed over since the last take.
    std::vector<HandedBlock> take();
    // The chart numbers among them.
    static std::set<int> numbers(const std::vector<HandedBlock>& blocks);
    // The last block handed to the chart number, or null.
    static const HandedBlock* last(const std::vector<HandedBlock>& blocks, int number);

    std::unique_ptr<DataTestProject> m_project;
    std::unique_ptr<CChartSet> m_charts;
    std::vector<HandedBlock> m_handed;
};
