/*
 * Hands the shim a function pointer for each driver service it asks for by entry. Most are thin
 * adapters that turn a plain call into an operation on the calling thread's state or on the scope
 * session of its current context. FindService is the single place where entries and functions are
 * paired, and the compiler checks each pair against the entry's prototype.
 */
#include "platform/driver/Services.h"

#include "platform/driver/CaptureStream.h"
#include "platform/driver/Context.h"
#include "platform/driver/Dispatch.h"
#include "platform/driver/RenderTarget.h"
#include "platform/driver/ShaderInfo.h"

namespace ZyvDriver::Workstation
{

namespace
{

constexpr uint32_t kScopeFailed = 1;
constexpr uint32_t kCaptureNotStarted = 0;

// The member is a template argument because a service is a bare function pointer and can't carry
// data. Each field thus gets a function of its own.
template <uint32_t ThreadState::*Word>
uint32_t ReadThreadWord()
{
    return CurrentThread().*Word;
}

// States A and B are set through SetRecordingState, while state C below is a plain store.
template <uint32_t ThreadState::*State>
void WriteRecordingState(uint32_t value)
{
    SetRecordingState(State, value);
}

void WriteStateC(uint32_t value)
{
    CurrentThread().stateC = value;
}

ContextHandle GetContext()
{
    return CurrentThread().Handle();
}

// The further arguments choose among capture formats, and this driver has one.
uint32_t StartCaptureInto(FILE* file, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)
{
    // Translates the bool into the service's own result codes.
    return StartCapture(file) ? kCaptureStarted : kCaptureNotStarted;
}

// The shim takes snapshots only from a driver that offers this. Captures here need no preparation.
void InitSnapshots() {}

// Adapts a ScopeSession method to a service. Args is deduced from the prototype that Checked
// expects, so a method whose parameters don't fit is rejected at compile time. Without a current
// context the method is not called and the result is kScopeFailed, the same as when the method
// returns false.
template <auto Operation, typename... Args>
uint32_t OnCurrentScope(Args... args)
{
    Context* context = CurrentThread().context;
    return context != nullptr && (context->Scope().*Operation)(args...) ? kScopeSuccess : kScopeFailed;
}

// Has a function of its own because Configure also needs the frame progress, which the shim
// doesn't pass. The recorder uses it to tell whether it starts in the middle of a frame. With no
// context the default progress is only a filler, as OnCurrentScope then fails.
uint32_t ConfigureScope(uint32_t mode, uint32_t count, const uint32_t* metricIds, const uint32_t* values)
{
    const Context* context = CurrentThread().context;
    const FrameProgress progress = context != nullptr ? context->Progress() : FrameProgress();
    return OnCurrentScope<&ScopeSession::Configure>(mode, count, metricIds, values, progress);
}

// The parameter type does the checking: a function with another signature doesn't convert to
// Prototype<Service>*. The cast then erases the type, so a function cast without passing through
// here would go unchecked.
template <Entry Service>
ProfilerProc Checked(Prototype<Service>* function)
{
    return reinterpret_cast<ProfilerProc>(function);
}

}  // namespace

// kDrvScopeSync is left out on purpose; ScopeSession says how buffers are handed over without it.
ProfilerProc FindService(Entry service)
{
// Names the entry once for both the case label and the prototype, so the two can't drift apart.
// The function is variadic so that commas in its template arguments would get through.
#define ZYV_OFFER(name, ...) \
    case Entry::name: return Checked<Entry::name>(&__VA_ARGS__)

    switch (service)
    {
        ZYV_OFFER(kDrvGetContext, GetContext);
        ZYV_OFFER(kDrvStartCapture, StartCaptureInto);
        ZYV_OFFER(kDrvStopCapture, StopCapture);
        ZYV_OFFER(kDrvWriteStreamRecord, WriteCaptureRecord);
        ZYV_OFFER(kDrvSnapshotInit, InitSnapshots);
        ZYV_OFFER(kDrvSuspendStateA, ReadThreadWord<&ThreadState::stateA>);
        ZYV_OFFER(kDrvSetSuspendStateA, WriteRecordingState<&ThreadState::stateA>);
        ZYV_OFFER(kDrvSuspendStateB, ReadThreadWord<&ThreadState::stateB>);
        ZYV_OFFER(kDrvSetSuspendStateB, WriteRecordingState<&ThreadState::stateB>);
        ZYV_OFFER(kDrvSuspendStateC, ReadThreadWord<&ThreadState::stateC>);
        ZYV_OFFER(kDrvSetSuspendStateC, WriteStateC);
        ZYV_OFFER(kDrvShaderInfo, GetShaderInfo);
        ZYV_OFFER(kDrvRenderTargetInfo, GetRenderTargetInfo);
        ZYV_OFFER(kDrvScopeConfigure, ConfigureScope);
        ZYV_OFFER(kDrvScopeAllocBuffers, OnCurrentScope<&ScopeSession::Allocate>);
        ZYV_OFFER(kDrvScopeQueueBuffer, OnCurrentScope<&ScopeSession::Queue>);
        ZYV_OFFER(kDrvScopeMarkDelimiter, OnCurrentScope<&ScopeSession::MarkDelimiter>);
        ZYV_OFFER(kDrvScopeBufferStatus, OnCurrentScope<&ScopeSession::Finish>);
        ZYV_OFFER(kDrvScopeBufferSize, OnCurrentScope<&ScopeSession::GetSize>);
        ZYV_OFFER(kDrvScopeReadBuffer, OnCurrentScope<&ScopeSession::Read>);
        ZYV_OFFER(kDrvScopeReleaseBuffer, OnCurrentScope<&ScopeSession::Release>);
        ZYV_OFFER(kDrvScopeReset, OnCurrentScope<&ScopeSession::Reset>);
        ZYV_OFFER(kDrvScopeDelimiter, OnCurrentScope<&ScopeSession::AnnounceDelimiter>);
        ZYV_OFFER(kDrvContextVariant, ReadThreadWord<&ThreadState::variant>);
        ZYV_OFFER(kDrvSelectVariant, SelectVariant);
    default: return nullptr;
    }
#undef ZYV_OFFER
}

}  // namespace ZyvDriver::Workstation
