/*
 * Charges units against a limit, scaled by kNesting for each table past the first (three tables
 * deep: 1 * 3 * 3 = 9). The first charge that does not fit marks the budget spent, and every later
 * charge fails.
 */
#include "ShownBudget.h"

#include <limits>

ShownBudget ShownBudget::unlimited()
{
    ShownBudget budget;
    budget.m_limit = std::numeric_limits<double>::infinity();
    return budget;
}

double ShownBudget::weight(std::size_t tables)
{
    double factor = 1;
    for (std::size_t level = 1; level < tables; ++level)
        factor *= kNesting;
    return factor;
}

bool ShownBudget::take(double units, std::size_t tables)
{
    if (m_spent)
        return false;
    const double cost = units * weight(tables);
    if (m_used + cost > m_limit) {
        m_spent = true;
        return false;
    }
    m_used += cost;
    return true;
}
