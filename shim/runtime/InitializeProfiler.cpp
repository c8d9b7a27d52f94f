// The beginning and the end of the shim.
#include <ZyvProfiler/ShimEntryPoints.h>

#include "platform/android/Properties.h"
#include "shim/runtime/ContextList.h"
#include "shim/runtime/capture/ScopeApiState.h"
#include "shim/runtime/capture/SnapshotTransfer.h"
#include "shim/runtime/frames/MonitorLists.h"
#include "shim/runtime/overrides/ProgramOverrideStore.h"
#include "shim/runtime/server/ServerThread.h"
#include "shim/runtime/state/Hooks.h"
#include "shim/runtime/state/ShimLock.h"
#include "shim/runtime/transport/InProcessHost.h"
#include "shim/runtime/utils/Files.h"
#include "shim/runtime/utils/PropertySwitch.h"

#include <ZyvProfiler/OsUtils.h>

#include <chrono>
#include <thread>

namespace ZyvShim
{

namespace
{

// InitializeProfiler can block its caller for this long while the in-process host connects.
constexpr std::chrono::seconds kHostConnectLimit{5};
constexpr std::chrono::milliseconds kHostConnectPoll{1};

void ReadSwitches(ProfilerShimState& state)
{
    state.progOverrides = GetPropertySwitch(PropertySwitch::ProgOverrides, false);
    state.stdDelim = GetPropertySwitch(PropertySwitch::StdDelim, true);
    state.drawcallDelim = GetPropertySwitch(PropertySwitch::DrawcallDelim, false);
    state.snapshotSwitch = GetPropertySwitch(PropertySwitch::Snapshot, true);
    state.renderCall = GetPropertySwitch(PropertySwitch::RenderCall, true);
    state.periodic = GetPropertySwitch(PropertySwitch::Periodic, true);
    state.gpuScope = GetPropertySwitch(PropertySwitch::GpuScope, true);
    state.dumpScopeData = GetPropertySwitch(PropertySwitch::DumpScopeData, false);
}

// For services that are needed before the tables are filled.
template <Entry E>
Prototype<E>* Fetch(ProfilerGetEntry getEntry)
{
    // Without a getter every service counts as absent, so callers have just the null result to
    // check.
    return getEntry != nullptr ? reinterpret_cast<Prototype<E>*>(getEntry(IdOf(E))) : nullptr;
}

// Succeeds once the init service exists and has been called. The enable service is optional, and
// its absence does not turn snapshots off.
bool EnableSnapshots(ProfilerGetEntry getEntry)
{
    auto* const init = Fetch<Entry::kDrvSnapshotInit>(getEntry);
    auto* const enable = Fetch<Entry::kDrvSnapshotEnable>(getEntry);
    if (init == nullptr)
        return false;
    init();
    if (enable != nullptr)
        enable(1);
    return true;
}

// Fills the shim state from the driver's record, then installs the hooks. The state comes first
// because InstallHooks is handed it and works under the same lock.
void TakeOverDriver(const ProfilerInitRecord& record, bool inProcess)
{
    const ShimLock lock;
    ProfilerShimState& state = GetProfilerShimState();
    state.level = record.level;
    state.getEntry = record.getEntry;
    state.setEntry = record.setEntry;
    state.inProcess = inProcess;
    state.programOverrides = &OpenProgramOverrideStore();
    ReadSwitches(state);
    // Needs the switches read just above. With the snapshot switch off, the driver's snapshot
    // services are not even initialised.
    state.snapshotEnabled = state.snapshotSwitch && EnableSnapshots(record.getEntry);

    InstallHooks(state, Tables::Fill);
    // Comes after InstallHooks because the question goes through the tables filled there;
    // EnableSnapshots, which runs earlier, has to use Fetch instead.
    GetScopeApiState().syncOffered = DriverOffers<Entry::kDrvScopeSync>();
}

bool WaitForInProcessHost()
{
    const ProfilerServer* const server = StartProfilerServer();
    // A steady clock keeps a change of the system time from stretching or cutting the wait.
    const auto deadline = std::chrono::steady_clock::now() + kHostConnectLimit;
    // Gives up early when there is no server or it has stopped running.
    while (server != nullptr && server->running && std::chrono::steady_clock::now() < deadline)
    {
        if (server->connectionState == ConnectionState::Connected)
            return true;
        std::this_thread::sleep_for(kHostConnectPoll);
    }
    return false;
}

}  // namespace

}  // namespace ZyvShim

using namespace ZyvShim;

uint32_t InitializeProfiler(const ProfilerInitRecord* record)
{
    const bool inProcess = property_get_bool("debug.egl.profiler.perfetto", 0) != 0;
    // Returning here leaves the driver untaken: no shim state is set and no hook is installed.
    // Later on the result is 1, even if the in-process host never connects.
    if (record == nullptr || (inProcess && !BuildInProcessHost()))
        return 0;

    TakeOverDriver(*record, inProcess);
    RemoveOldCaptureFiles();

    if (!inProcess)
        return 1;
    if (WaitForInProcessHost())
        RegisterInProcessDataSource();
    else
        WyxOsUtils::LogSystem("The in-process host did not connect; no data source is registered");
    return 1;
}

void ShutdownProfiler()
{
    // Both calls precede the lock, since waiting with it held could block for good on a transfer
    // that needs it to finish.
    StopProfilerServer();
    AwaitSnapshotTransfers();

    const ShimLock lock;
    ProfilerShimState& state = GetProfilerShimState();
    // RemoveContextState would not do here: it just marks a current context, so the list would
    // never become empty. Discarding takes the front record out at each pass.
    while (!state.contexts.empty())
        DiscardContextState(state, state.contexts.front()->handle);
    DestroyAllMonitors(state);
    // Comes last, as the steps above still work on this state.
    ResetProfilerShimState();
}
