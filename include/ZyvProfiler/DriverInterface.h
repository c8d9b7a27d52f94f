// What a GL driver and the shim agree on: the id and the prototype of every entry point and service.
#pragma once

#include <ZyvProfiler/ScopeFrameMarker.h>
#include <ZyvProfiler/ShimEntryPoints.h>

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <EGL/egl.h>
#include <GLES3/gl32.h>
// The extension header needs the types of the core header.
#include <GLES2/gl2ext.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <type_traits>
#include <utility>

namespace ZyvDriver
{

// The driver's own name for a context. Every GLES entry point takes it before the GLES arguments.
using ContextHandle = uint64_t;

// Arguments and results of unnamed entry points are carried as whole registers, whatever they hold.
using Word = uint64_t;
using FloatWord = double;

// How many arguments are handed on for an entry point that takes seven or more.
inline constexpr size_t kManyWords = 15;

inline constexpr uint32_t kPrimaryVariant = 1;
inline constexpr uint32_t kSecondaryVariant = 0;

// The capability that switches the performance monitors to their global mode.
inline constexpr GLenum kPerfMonitorGlobalMode = 0x8FA0;

// What the GPU scope services from kDrvScopeConfigure to kDrvScopeReset return on success; any other value is a
// failure.
inline constexpr uint32_t kScopeSuccess = 0;

// What kDrvStartCapture returns when it has started.
inline constexpr uint32_t kCaptureStarted = 1;

// The kind under which the shim writes its tokens with kDrvWriteStreamRecord.
inline constexpr uint32_t kStreamRecordToken = 4;

// The part of kDrvShaderInfo that the shim asks for; what it holds is the driver's.
inline constexpr uint32_t kShaderInfoSummary = 1;

enum RenderTargetPart : uint32_t
{
    kRenderTargetHeader = 1,       // kRenderTargetHeaderWords words
    kRenderTargetAttachments = 2,  // kRenderTargetAttachmentWords words for each attachment
};
inline constexpr size_t kRenderTargetHeaderWords = 13;
inline constexpr size_t kRenderTargetAttachmentCountWord = 8;
inline constexpr size_t kRenderTargetKindWord = 12;
inline constexpr size_t kRenderTargetAttachmentWords = 9;

// An unnamed entry point is called after its id: Entry::unnamed0x102F.
enum class Entry : uint32_t
{
#define ZYV_SERVICE(id, name, prototype) name = (id),
#include <ZyvProfiler/DriverServices.def>
#define ZYV_ENTRY(id, name, family, skipValue) name = (id),
#define ZYV_UNNAMED_ENTRY(id, result, words, floats, family, skipValue) unnamed##id = (id),
#include <ZyvProfiler/DriverEntries.def>
};

// What the shim does around the application's call.
enum class Family : uint8_t
{
    Plain,
    Delimiter,
    ContextLifecycle,
    ArrayDraw,
    ElementDraw,
    Dispatch,
    StateShadow,
    Program,
    Uniform,         // sets a uniform of the current program
    ProgramUniform,  // sets a uniform of the program that it names
};

struct EntryInfo
{
    Entry entry;
    Family family;
    uint8_t skipValue;
};

inline constexpr Entry kServices[] = {
#define ZYV_SERVICE(id, name, prototype) Entry::name,
#include <ZyvProfiler/DriverServices.def>
};

inline constexpr EntryInfo kEntries[] = {
#define ZYV_ENTRY(id, name, family, skipValue) {Entry::name, Family::family, skipValue},
#define ZYV_UNNAMED_ENTRY(id, result, words, floats, family, skipValue) {Entry::unnamed##id, Family::family, skipValue},
#include <ZyvProfiler/DriverEntries.def>
};

constexpr uint32_t IdOf(Entry entry)
{
    return static_cast<uint32_t>(entry);
}

constexpr bool IsGles(Entry entry)
{
    return entry >= Entry::glActiveTexture;
}

constexpr bool IsEgl(Entry entry)
{
    return entry >= Entry::eglGetError && !IsGles(entry);
}

namespace Detail
{

template <typename T, size_t>
using Repeat = T;

template <typename Result, size_t... Words, size_t... Floats>
auto UnnamedPointer(std::index_sequence<Words...>, std::index_sequence<Floats...>)
    -> Result (*)(Repeat<Word, Words>..., Repeat<FloatWord, Floats>...);

template <typename Result, typename... Args>
auto WithHandlePointer(Result (*)(Args...)) -> Result (*)(ContextHandle, Args...);

template <Entry>
struct ApiPrototypeOf;

}  // namespace Detail

template <typename Result, size_t Words, size_t Floats>
using UnnamedPrototype = std::remove_pointer_t<decltype(Detail::UnnamedPointer<Result>(
    std::make_index_sequence<Words>(), std::make_index_sequence<Floats>()))>;

template <typename Function>
using WithHandle = std::remove_pointer_t<decltype(Detail::WithHandlePointer(std::declval<Function*>()))>;

#define ZYV_PROTOTYPE(name, ...)               \
    template <>                                \
    struct Detail::ApiPrototypeOf<Entry::name> \
    {                                          \
        using Type = __VA_ARGS__;              \
    };
#define ZYV_SERVICE(id, name, prototype) ZYV_PROTOTYPE(name, prototype)
#include <ZyvProfiler/DriverServices.def>
#define ZYV_ENTRY(id, name, family, skipValue) ZYV_PROTOTYPE(name, decltype(::name))
#define ZYV_UNNAMED_ENTRY(id, result, words, floats, family, skipValue) \
    ZYV_PROTOTYPE(unnamed##id, UnnamedPrototype<result, words, floats>)
#include <ZyvProfiler/DriverEntries.def>
#undef ZYV_PROTOTYPE

// The same function under another name takes the same arguments.
#define ZYV_ENTRY(...)
#define ZYV_UNNAMED_ENTRY(...)
#define ZYV_SUFFIXED_NAME(name, suffix) \
    static_assert(std::is_same_v<decltype(::name), decltype(::name##suffix)>, #name #suffix);
#include <ZyvProfiler/DriverEntries.def>

// The function type that the application calls.
template <Entry E>
using ApiPrototype = typename Detail::ApiPrototypeOf<E>::Type;

// The function type in the driver's dispatch: the same, with the context handle first for GLES.
template <Entry E>
using Prototype = std::conditional_t<IsGles(E), WithHandle<ApiPrototype<E>>, ApiPrototype<E>>;

}  // namespace ZyvDriver
