#pragma once

#include <vector>

// What one measure gave in each run of a case. A run that could not measure
// it gives -1, which is left out, so the median is over the runs that did.
class Series
{
public:
    void add(double value);

    const std::vector<double> &values() const { return m_values; }
    bool empty() const { return m_values.empty(); }
    double median() const;
    double maximum() const;
    double minimum() const;

private:
    std::vector<double> m_values;
};
