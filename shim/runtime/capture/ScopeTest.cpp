/*
 * Sets up a trace from property switches in place of a host's request. The metrics go in before
 * the start is requested, since AddScopeMetric ignores them once the trace has left Idle.
 */
#include "shim/runtime/capture/ScopeTest.h"

#include "shim/runtime/capture/ScopeApiState.h"
#include "shim/runtime/capture/ScopeCapture.h"
#include "shim/runtime/utils/PropertySwitch.h"

#include <cstdlib>

namespace ZyvShim
{

using namespace ZyvStream;

namespace
{

// Reads a decimal, hexadecimal or octal number, and steps over the one character that follows it.
uint32_t TakeNumber(const char*& text)
{
    char* end = nullptr;
    const auto number = static_cast<uint32_t>(std::strtoul(text, &end, 0));
    // Text without digits gives 0 and still loses one character, so the loop in AddListedMetrics
    // comes to an end on any list.
    text = *end != '\0' ? end + 1 : end;
    return number;
}

// "5:1,7:0" is metric 5 with value 1 and metric 7 with value 0.
void AddListedMetrics(const std::string& list)
{
    for (const char* text = list.c_str(); *text != '\0';)
    {
        const uint32_t metricId = TakeNumber(text);
        // A list that ends after an id gives that metric the value 0: "5" adds {5, 0}.
        AddScopeMetric(GetScopeApiState(), {metricId, TakeNumber(text)});
    }
}

uint32_t ParseScopeMode(const std::string& name)
{
    if (name == "None")
        return kScopeModeNone;
    if (name.starts_with("Stage"))
        return kScopeModeRenderingStages;
    if (name.starts_with("Batch"))
        return kScopeModeDrawcalls;
    if (name == "IB1")
        return kScopeModeIB1;
    // Any other name is taken as the mode's number, and a word that is no number gives 0.
    const char* text = name.c_str();
    return TakeNumber(text);
}

}  // namespace

void StartScopeTestIfAsked(ProfilerShimState& state)
{
    if (!GetPropertySwitch(PropertySwitch::ScopeTest, false))
        return;

    state.dumpScopeData = true;
    for (const uint32_t metricId : kBaseScopeMetrics)
        AddScopeMetric(GetScopeApiState(), {metricId, 0});
    AddListedMetrics(GetPropertyText(PropertySwitch::ScopeMetrics, ""));
    RequestScopeStart(state, ParseScopeMode(GetPropertyText(PropertySwitch::ScopeMode, "Stage")),
                      TraceRequester::ScopeTestSwitch);
}

}  // namespace ZyvShim
