/*
 * Stores the grid row-major in one vector, with cell (r, c) at index r * columns + c.
 */
#include "StringGrid.h"

#include <algorithm>

namespace layoutor {

StringGrid::StringGrid(std::size_t rows, std::size_t columns)
    : m_rows(rows), m_columns(columns), m_cells(rows * columns)
{
}

void StringGrid::resize(std::size_t rows, std::size_t columns)
{
    std::vector<std::string> cells(rows * columns);
    // Cells inside both old and new bounds are moved; for example, resizing 3x4 to 2x5 moves cell
    // (1, 2) from index 6 to index 7.
    for (std::size_t r = 0; r < std::min(rows, m_rows); ++r) {
        for (std::size_t c = 0; c < std::min(columns, m_columns); ++c)
            cells[r * columns + c] = std::move(m_cells[r * m_columns + c]);
    }
    m_cells = std::move(cells);
    m_rows = rows;
    m_columns = columns;
}

} // namespace layoutor
