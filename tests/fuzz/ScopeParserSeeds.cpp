/*
 * Builds one GPU scope stream for each API and each version below 32 that has a known format, led
 * by the byte that the fuzzer strips off.
 */
#include "host/scope/GpuScopeFormat.h"
#include "tests/fuzz/Seeds.h"
#include "tests/host/scope/ScopeStreamBuilder.h"

std::vector<std::vector<uint8_t>> MakeSeeds()
{
    constexpr uint32_t kAboveEveryVersion = 32;
    std::vector<std::vector<uint8_t>> seeds;
    for (const uint32_t api : {kGpuScopeApiWyx, kGpuScopeApiZyvgl})
    {
        for (uint32_t version = 0; version < kAboveEveryVersion; ++version)
        {
            if (!FindGpuScopeFormat(api, version))
                continue;
            auto& seed = seeds.emplace_back(ZyvTest::EveryPacketStream({.api = api, .version = version}).Bytes());
            // Bit 1 stays clear, so every seed gets the same GPU name.
            seed.insert(seed.begin(), api == kGpuScopeApiZyvgl ? 1 : 0);
        }
    }
    return seeds;
}
