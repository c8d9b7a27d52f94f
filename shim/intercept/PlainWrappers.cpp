#include "shim/intercept/PlainWrapper.h"
#include "shim/intercept/WrapperTable.h"

namespace ZyvShim
{

namespace
{

// A thread that only uploads and fences never draws, so this is where it learns its context's dispatch table.
GLsync FenceSync(ContextHandle handle, GLenum condition, GLbitfield flags)
{
    GLsync sync = PlainWrapper<Entry::glFenceSync>(handle, condition, flags);
    FindCurrentContextState(GetProfilerShimState(), GetProfilerThreadState());
    return sync;
}

}  // namespace

void AddPlainWrappers(WrapperTable& table)
{
    ForEachEntryOf<Family::Plain>([&]<Entry E> { table.Set<E>(PlainWrapper<E>); });
    table.Set<Entry::glFenceSync>(FenceSync);
}

}  // namespace ZyvShim
