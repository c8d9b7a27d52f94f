/*
 * Chooses and builds the packet reader for an API family and version. The format lookup comes
 * first and decides whether the pair is supported; then the family, and for one version also the
 * GPU generation, selects the class. Errors go through the owner, as there is no reader yet to
 * report them.
 */
#include "host/scope/GpuScopeParserFactory.h"

#include "host/scope/GPUScopeParser.h"
#include "host/scope/GpuScopeApi1Parser.h"
#include "host/scope/GpuScopeApi2ParserV8Gen4.h"

#include <new>
#include <string>

namespace
{

GpuScopeError WhyUnsupported(uint32_t api, uint32_t version)
{
    if (api != kGpuScopeApiWyx && api != kGpuScopeApiZyvgl)
        return {kGpuScopeUnsupportedApi, "Unsupported API"};
    // Only the Wyx family gets here with version 0, because Zyvgl has a format for it.
    if (version == 0)
        return {kGpuScopeInvalidData, "Invalid GPUSCOPE version: 0"};
    return {kGpuScopeUnsupportedVersion, "Unsupported GPUSCOPE version: " + std::to_string(version)};
}

}  // namespace

std::unique_ptr<GpuScopePacketParser> CreateGpuScopePacketParser(GPUScopeParser* owner, GpuScopeCallback* callback,
                                                                 uint32_t api, uint32_t version)
{
    const GpuScopeFormat* format = FindGpuScopeFormat(api, version);
    if (!format)
    {
        const GpuScopeError error = WhyUnsupported(api, version);
        owner->ReportError(error.code, error.message);
        return nullptr;
    }

    using V8Gen4 = GpuScopeApi2ParserV8Gen4;
    std::unique_ptr<GpuScopePacketParser> reader;
    // With std::nothrow a failed allocation leaves the pointer null, which is reported below.
    if (api == kGpuScopeApiWyx)
        reader.reset(new (std::nothrow) GpuScopeApi1Parser(owner, callback, *format));
    else if (version == V8Gen4::kVersion && owner->GetGpuGeneration() == V8Gen4::kGpuGeneration)
        reader.reset(new (std::nothrow) V8Gen4(owner, callback, *format));
    else
        reader.reset(new (std::nothrow) GpuScopeApi2Parser(owner, callback, *format));

    if (!reader)
        owner->ReportError(kGpuScopeNoParser, "Cannot create parser");
    return reader;
}
