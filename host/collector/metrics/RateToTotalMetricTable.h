#pragma once

#include <string_view>

namespace ZyvProfiler
{

// A rate means nothing for a single drawcall, so there it is offered as the total that it is the rate of.
struct RateToTotalMetric
{
    const char* rateName;
    const char* rateDescription;
    const char* totalName;
    const char* totalDescription;
};

// Null for a rate that has no total.
const RateToTotalMetric* FindTotalOfRate(std::string_view rateName);

}  // namespace ZyvProfiler
