#include "lab/statistics.h"

#include <cmath>
#include <numbers>

// P(|T| <= t) for Student's t with whole degrees of freedom: with
// theta = atan(t / sqrt(n)), a finite sum of powers of cos(theta), odd and
// even n each their own.
static double centralShare(double t, int freedom)
{
    double theta = std::atan(t / std::sqrt(static_cast<double>(freedom)));
    double c2 = std::cos(theta) * std::cos(theta);
    double s = std::sin(theta);
    if (freedom % 2 == 0) {
        double term = 1;
        double sum = 1;
        for (int k = 2; k <= freedom - 2; k += 2) {
            term *= c2 * (k - 1) / k;
            sum += term;
        }
        return s * sum;
    }
    if (freedom == 1)
        return 2 * theta / std::numbers::pi;
    double c = std::cos(theta);
    double term = c;
    double sum = c;
    for (int k = 3; k <= freedom - 2; k += 2) {
        term *= c2 * (k - 1) / k;
        sum += term;
    }
    return 2 / std::numbers::pi * (theta + s * sum);
}

double studentT975(int freedom)
{
    // P(|T| <= t) = 0.95; the share grows with t, so halving finds it
    double low = 0;
    double high = 1000; // t(0.975, 1) is 12.71
    for (int step = 0; step < 200 && high - low > 1e-13; ++step) {
        double middle = (low + high) / 2;
        if (centralShare(middle, freedom) < 0.95)
            low = middle;
        else
            high = middle;
    }
    return (low + high) / 2;
}

SampleStatistics sampleStatistics(std::span<const double> values)
{
    SampleStatistics statistics;
    statistics.count = static_cast<int>(values.size());
    if (values.empty())
        return statistics;
    double sum = 0;
    for (double value : values)
        sum += value;
    double n = static_cast<double>(values.size());
    statistics.mean = sum / n;
    if (values.size() < 2)
        return statistics;
    double squares = 0;
    for (double value : values)
        squares += (value - statistics.mean) * (value - statistics.mean);
    statistics.sd = std::sqrt(squares / (n - 1));
    double half = studentT975(statistics.count - 1) * statistics.sd / std::sqrt(n);
    statistics.low = statistics.mean - half;
    statistics.high = statistics.mean + half;
    return statistics;
}
