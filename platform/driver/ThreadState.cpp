#include "platform/driver/ThreadState.h"

#include "platform/driver/CaptureStream.h"
#include "platform/driver/Context.h"

namespace ZyvDriver::Workstation
{

void SetRecordingState(uint32_t ThreadState::*state, uint32_t value)
{
    ThreadState& thread = CurrentThread();
    const bool wasRecorded = thread.IsRecorded();
    thread.*state = value;

    if (thread.IsRecorded())
    {
        thread.suspendingCapture = 0;
    }
    else if (wasRecorded)
    {
        thread.suspendingCapture = RunningCapture();
        if (thread.context != nullptr)
            thread.context->SetApplicationErrorAside();
    }
}

void ResumeAfterCapture(ThreadState& thread)
{
    if (thread.suspendingCapture == RunningCapture())
        return;
    thread.stateA = 1;
    thread.stateB = 1;
    thread.suspendingCapture = 0;
}

}  // namespace ZyvDriver::Workstation
