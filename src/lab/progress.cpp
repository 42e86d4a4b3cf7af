/*
 * Keeps one status line on standard error, redrawn from the start of the line at each call and
 * wiped at the end.
 */
#include "lab/progress.h"

#include <cstdio>

void showProgress(int runsDone, int runsTotal, std::int64_t turns, std::int64_t turnsAtMost, double seconds)
{
    double rate = seconds > 0 ? static_cast<double>(turns) / seconds : 0;
    char left[32] = "--:--";
    if (rate > 0) {
        // Rounded to the nearest second: 900 turns left at 400 a second is 2.25, shown as 0:00:02.
        long remaining = static_cast<long>(static_cast<double>(turnsAtMost - turns) / rate + 0.5);
        if (remaining < 0)
            remaining = 0;
        std::snprintf(left, sizeof left, "%ld:%02ld:%02ld", remaining / 3600, remaining / 60 % 60, remaining % 60);
    }
    std::fprintf(stderr, "\r%d/%d runs, %.0f turns/s, %s left at most\033[K", runsDone, runsTotal, rate, left);
    std::fflush(stderr);
}

void endProgress()
{
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
}
