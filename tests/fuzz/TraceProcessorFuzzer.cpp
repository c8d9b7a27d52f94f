// Processes any bytes as a capture buffer, and checks the ids of the outcome. The low byte of the process id, which
// only names dump files, chooses the options.
#include "host/scope/GLESTraceProcessor.h"
#include "host/scope/Logger.h"
#include "tests/host/scope/TraceIds.h"

#include <cstdlib>

namespace
{

class CheckingHook final : public MetricHook
{
public:
    void ComputeMetricValues(uint32_t, std::span<const GpuScopeCounter> counters, std::span<const uint64_t> values,
                             const MetricIds&, uint64_t, const ValueCallback& onValue) override
    {
        if (counters.size() != values.size())
            std::abort();
        if (!values.empty())
            onValue(counters.back().countable, static_cast<double>(values.back()));
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    CoreUtils::Logger::GetInstance().ClearSinks();
    TraceProcessorOptions options;
    options.drawIdStrategyAllowed = data[0] & 1;
    options.stageAccumulation = data[0] & 2;
    options.keepDrawcallResults = data[0] & 4;

    CheckingHook hook;
    KVR::TraceData out;
    GLESTraceProcessor processor(&hook, "Velmar (TM) 530", options);
    if (!processor.ProcessTrace({}, kGpuScopeApiWyx, data, size, out) || !ZyvTest::IdsAreSound(out))
        std::abort();
    return 0;
}
