#pragma once
// A two-dimensional grid of texts: the chart data block behind the record's `pSafeArray`
// (rows first; a chart writes its row labels into column 0). Owned by the caller of the
// record; records only point to it.
//
// Usage:
//   layoutor::StringGrid grid(12, 3);            // 12 rows, 3 columns, all empty
//   grid.at(0, 1) = "4,250";  grid.rows();  grid.columns();
//   grid.isValid(r, c)                           // bounds check before at()

#include <cstddef>
#include <string>
#include <vector>

namespace layoutor {

class StringGrid {
public:
    StringGrid() = default;
    StringGrid(std::size_t rows, std::size_t columns);

    std::size_t rows() const { return m_rows; }
    std::size_t columns() const { return m_columns; }
    bool isValid(std::size_t row, std::size_t column) const { return row < m_rows && column < m_columns; }

    // Element access; the caller keeps within rows() x columns().
    std::string& at(std::size_t row, std::size_t column) { return m_cells[row * m_columns + column]; }
    const std::string& at(std::size_t row, std::size_t column) const { return m_cells[row * m_columns + column]; }

    // Resizes to rows x columns keeping the texts that stay inside; new cells are empty.
    void resize(std::size_t rows, std::size_t columns);
    void clear() { resize(0, 0); }

    friend bool operator==(const StringGrid&, const StringGrid&) = default;

private:
    std::size_t m_rows = 0;
    std::size_t m_columns = 0;
    std::vector<std::string> m_cells;
};

} // namespace layoutor
