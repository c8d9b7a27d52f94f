// Measuring a ratio within one run, and printing it beside its goal.
#pragma once

#include <functional>
#include <string_view>

namespace ZyvBenchmark
{

// Times the two in alternation, `rounds` times each, and returns the median of the rounds' ratios. Whatever
// else the machine is doing then weighs on both alike. `tidyUp`, when given, runs off the clock after each.
double TimeRatio(const std::function<void()>& measured, const std::function<void()>& baseline, int rounds,
                 const std::function<void()>& tidyUp = {});

// Prints one row of the table.
void Report(std::string_view what, double measured, double atMost);

// What main returns: 0 when every reported figure met its goal.
int ExitStatus();

}  // namespace ZyvBenchmark
