// Parses and dumps any bytes as a GPU scope stream. The first byte chooses the API family and the GPU, and leaves the
// stream unaligned.
#include "host/scope/GPUScopeParser.h"

#include <cstdlib>

namespace
{

// The trace processor indexes a packet's values by the header's counters, and relies on this.
class ValueCountCheck final : public GpuScopeCallback
{
public:
    void ProcessWyxHeader(GPUScopeParser*, const WyxGpuScopeHeaderPacket& p) override { m_count = p.counters.size(); }
    void ProcessWyxStage(GPUScopeParser*, const WyxGpuScopeStagePacket& p) override { Check(p.values); }
    void ProcessWyxDrawcall(GPUScopeParser*, const WyxGpuScopeDrawcallPacket& p) override { Check(p.values); }
    void ProcessZyvglHeader(GPUScopeParser*, const ZyvglGpuScopeHeaderPacket& p) override
    {
        m_count = p.counters.size();
    }
    void ProcessZyvglStage(GPUScopeParser*, const ZyvglGpuScopeStagePacket& p) override { Check(p.values); }
    void ProcessZyvglDrawcall(GPUScopeParser*, const ZyvglGpuScopeDrawcallPacket& p) override { Check(p.values); }
    void ProcessError(GPUScopeParser*, const GpuScopeError&) override { m_sawError = true; }

    bool SawError() const { return m_sawError; }

private:
    void Check(const CounterValues& values) const
    {
        if (values.size() != m_count)
            std::abort();
    }

    size_t m_count = 0;
    bool m_sawError = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint32_t api = data[0] & 1 ? kGpuScopeApiZyvgl : kGpuScopeApiWyx;
    const auto parser = GPUScopeParser::Create(api, data[0] & 2 ? "Velmar (TM) 530" : "Velmar (TM) 640");
    ValueCountCheck check;
    parser->SetCallback(&check);

    const bool parsed = parser->Parse(data + 1, size - 1);
    const bool dumped = parser->Dump(data + 1, size - 1, "/dev/null", /*append=*/true);
    if (parsed != dumped || (parsed && check.SawError()))
        std::abort();
    return 0;
}
