#pragma once

#include <span>

// The statistics of a sample that points.csv and Python's points() give:
// the mean, the sample standard deviation (n - 1 in the denominator) and
// the 95 % confidence interval of the mean by Student's t,
//   mean +- t(0.975, n - 1) * sd / sqrt(n).
struct SampleStatistics {
    int count = 0;
    double mean = 0;     // with count >= 1
    double sd = 0;       // with count >= 2
    double low = 0;      // with count >= 2
    double high = 0;
};

SampleStatistics sampleStatistics(std::span<const double> values);

// The 0.975 quantile of Student's t with `freedom` degrees of freedom (>= 1),
// found from the distribution's closed form for whole degrees of freedom, so
// that no table runs out and every edition gets the same digits.
double studentT975(int freedom);
