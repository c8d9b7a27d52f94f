// A program that only links one folder of the runtime, whole, with what it depends on.
#include "shim/runtime/state/Hooks.h"

namespace ZyvShim
{

// The one thing that the runtime takes from the interception layer above it.
ProfilerProc WrapperOf(Entry /*entry*/)
{
    return nullptr;
}

}  // namespace ZyvShim

int main()
{
    return 0;
}
