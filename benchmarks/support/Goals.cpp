/*
 * Times work against a baseline and keeps the verdict for the exit status. TimeRatio compares the
 * two round by round, Report prints a figure and remembers a miss, and ExitStatus turns that
 * memory into main's result, so it has to be called last.
 */
#include "benchmarks/support/Goals.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace ZyvBenchmark
{

namespace
{

bool g_missed = false;

double Seconds(const std::function<void()>& work, const std::function<void()>& tidyUp)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    if (tidyUp)
        tidyUp();
    return elapsed.count();
}

}  // namespace

double TimeRatio(const std::function<void()>& measured, const std::function<void()>& baseline, int rounds,
                 const std::function<void()>& tidyUp)
{
    // The first run of each pays for page faults and cold caches.
    Seconds(baseline, tidyUp);
    Seconds(measured, tidyUp);

    // `rounds` has to be at least 1, as the median of none would be read out of bounds.
    std::vector<double> ratios(rounds);
    for (double& ratio : ratios)
    {
        const double base = Seconds(baseline, tidyUp);
        ratio = Seconds(measured, tidyUp) / base;
    }
    std::sort(ratios.begin(), ratios.end());
    // An odd number of rounds has a true middle: 15 give index 7.
    return ratios[ratios.size() / 2];
}

void Report(std::string_view what, double measured, double atMost)
{
    // A NaN fails this comparison and so counts as missed.
    const bool met = measured <= atMost;
    g_missed |= !met;
    std::printf("%-68.*s %9.3f  at most %-6g %s\n", static_cast<int>(what.size()), what.data(), measured, atMost,
                met ? "ok" : "MISSED");
    std::fflush(stdout);
}

int ExitStatus()
{
    return g_missed ? 1 : 0;
}

}  // namespace ZyvBenchmark
