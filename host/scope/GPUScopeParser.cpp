#include "host/scope/GPUScopeParser.h"

#include "host/scope/GpuGeneration.h"
#include "host/scope/GpuScopeApi1Parser.h"
#include "host/scope/GpuScopeApi2Parser.h"
#include "host/scope/GpuScopeParserFactory.h"
#include "host/scope/GpuScopeTextDumper.h"

#include <new>
#include <optional>

namespace
{

template <typename Reader>
std::optional<uint32_t> VersionIn(ZyvStream::Bytes stream)
{
    const auto start = ZyvStream::ByteReader(stream).Read<typename Reader::HeaderStart>();
    return start ? std::optional(start->version) : std::nullopt;
}

}  // namespace

class GPUScopeParserImpl
{
public:
    GPUScopeParserImpl(GPUScopeParser* owner, uint32_t api, const std::string& renderer)
        : m_owner(owner), m_api(api), m_gpuGeneration(GpuGenerationFromRenderer(renderer))
    {
    }

    uint32_t GetGpuGeneration() const { return m_gpuGeneration; }
    void SetCallback(GpuScopeCallback* callback);
    void ReportError(uint32_t code, const std::string& message);
    bool Parse(const void* data, size_t length);
    bool DumpToFile(const void* data, size_t length, const std::string& path, bool append);

private:
    bool EnsureParser(const void* data, size_t length);
    std::optional<uint32_t> PeekVersion(ZyvStream::Bytes stream) const;

    GPUScopeParser* m_owner;
    GpuScopeCallback* m_callback = nullptr;
    uint32_t m_api;
    std::unique_ptr<GpuScopePacketParser> m_reader;
    uint32_t m_readerVersion = 0;
    uint32_t m_gpuGeneration;
};

void GPUScopeParserImpl::SetCallback(GpuScopeCallback* callback)
{
    m_callback = callback;
    if (m_reader)
        m_reader->SetCallback(callback);
}

void GPUScopeParserImpl::ReportError(uint32_t code, const std::string& message)
{
    if (m_callback)
        m_callback->ProcessError(m_owner, {code, message});
}

bool GPUScopeParserImpl::Parse(const void* data, size_t length)
{
    return EnsureParser(data, length) && m_reader->Parse(data, length);
}

bool GPUScopeParserImpl::DumpToFile(const void* data, size_t length, const std::string& path, bool append)
{
    GpuScopeTextDumper dumper(path, append);
    if (!dumper.IsOpen() || !EnsureParser(data, length))
        return false;
    m_reader->SetCallback(&dumper);
    const bool parsed = m_reader->Parse(data, length);
    m_reader->SetCallback(m_callback);
    return parsed;
}

// A reader is kept, with its state, for as long as the version stays the same.
bool GPUScopeParserImpl::EnsureParser(const void* data, size_t length)
{
    if (!data || length == 0)
        return false;
    const std::optional<uint32_t> version = PeekVersion({static_cast<const uint8_t*>(data), length});
    if (!version)
    {
        ReportError(kGpuScopeInvalidData, GpuScopePacketParser::kShortStreamMessage);
        return false;
    }
    if (!m_reader || *version != m_readerVersion)
    {
        m_reader = CreateGpuScopePacketParser(m_owner, m_callback, m_api, *version);
        m_readerVersion = *version;
    }
    return m_reader != nullptr;
}

std::optional<uint32_t> GPUScopeParserImpl::PeekVersion(ZyvStream::Bytes stream) const
{
    switch (m_api)
    {
    case kGpuScopeApiWyx: return VersionIn<GpuScopeApi1Parser>(stream);
    case kGpuScopeApiZyvgl: return VersionIn<GpuScopeApi2Parser>(stream);
    default: return 0;  // the factory refuses the family
    }
}

std::unique_ptr<GPUScopeParser> GPUScopeParser::Create(uint32_t api, const std::string& renderer)
{
    std::unique_ptr<GPUScopeParser> parser(new (std::nothrow) GPUScopeParser);
    if (!parser)
        return nullptr;
    parser->m_impl.reset(new (std::nothrow) GPUScopeParserImpl(parser.get(), api, renderer));
    if (!parser->m_impl)
        return nullptr;
    return parser;
}

GPUScopeParser::GPUScopeParser() = default;
GPUScopeParser::~GPUScopeParser() = default;

void GPUScopeParser::SetCallback(GpuScopeCallback* callback)
{
    m_impl->SetCallback(callback);
}

bool GPUScopeParser::Parse(const void* data, size_t length)
{
    return m_impl->Parse(data, length);
}

bool GPUScopeParser::Dump(const void* data, size_t length, const std::string& path, bool append)
{
    return m_impl->DumpToFile(data, length, path, append);
}

uint32_t GPUScopeParser::GetGpuGeneration() const
{
    return m_impl->GetGpuGeneration();
}

void GPUScopeParser::ReportError(uint32_t code, const std::string& message)
{
    m_impl->ReportError(code, message);
}
