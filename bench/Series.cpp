/*
 * Keeps out negative values as they arrive, so Statistics works on measured ones alone and answers
 * -1 when none was kept.
 */
#include "Series.h"

#include "Statistics.h"

void Series::add(double value)
{
    if (value >= 0)
        m_values.push_back(value);
}

double Series::median() const
{
    return Statistics::median(m_values);
}

double Series::maximum() const
{
    return Statistics::maximum(m_values);
}

double Series::minimum() const
{
    return Statistics::minimum(m_values);
}
