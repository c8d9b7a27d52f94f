// The thread that hands each work item to every session.
#include "host/renderstages/Sessions.h"
#include "host/renderstages/WorkQueue.h"

using namespace RenderStages;

namespace
{

void WriteToEverySession(WorkItem& item)
{
    // The sessions get the same item one after the other, by reference. The pointer is null for a
    // session that is already gone.
    DataSource::Trace([&item](DataSource::TraceContext ctx) {
        if (auto session = ctx.GetDataSourceLocked())
            session->OnTrace(ctx, item);
    });
}

}  // namespace

// Never returns. Items are handled in the order in which they were queued, so a last-packet marker
// completes its stops only after the results queued ahead of it were written.
void GpuRenderingStagesDataSource::Run()
{
    for (;;)
    {
        IdleWhileNoSessionIsOutstanding();
        for (WorkItem& item : TakeWork())
        {
            if (item.lastPacket)
            {
                CoreUtils::LogInfo(kLogTag, "Encountered last packet of trace session");
                Trace([&item](TraceContext ctx) { CompletePendingStop(ctx, item.lastStopNumber); });
            }
            else
            {
                WriteToEverySession(item);
            }
        }
    }
}
