// Every call that the shim makes into the host side. They exist only in the in-process deployment; otherwise
// the two sides meet on the socket alone.
#pragma once

namespace ZyvShim
{

// Sets up the tracing library and the host, unless that has been done. False when the host cannot be built.
bool BuildInProcessHost();

// Offers the data source to the tracing service. The host must have connected.
void RegisterInProcessDataSource();

// Has the host start its rendering-stages trace, unless one is running or no session can ever want it. True when
// this call started it: the shim is then about to take the start. It never waits for the end of a trace, which
// the host then starts afterwards.
bool StartInProcessTrace();

// Whether a tracing session is active or stopping, so that scope data are worth sending.
bool InProcessHostWantsScopeData();

}  // namespace ZyvShim
