#pragma once

#include <vector>

// The few figures the benchmark draws from a list of times or sizes. An empty
// list gives -1, which the report prints as "-".
namespace Statistics {

double median(std::vector<double> values);
double maximum(const std::vector<double> &values);
double minimum(const std::vector<double> &values);

} // namespace Statistics
