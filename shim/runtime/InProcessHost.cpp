#include "shim/runtime/InProcessHost.h"

namespace ZyvShim
{

// The library has no data source yet, so there is no host to build.

bool BuildInProcessHost()
{
    return false;
}

void RegisterInProcessDataSource() {}

void StartInProcessTrace() {}

bool InProcessHostWantsScopeData()
{
    return false;
}

}  // namespace ZyvShim
