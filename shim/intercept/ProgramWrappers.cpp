#include "shim/intercept/PlainWrapper.h"
#include "shim/intercept/WrapperTable.h"

namespace ZyvShim
{

void AddProgramWrappers(WrapperTable& table)
{
    const auto addPlain = [&]<Entry E> { table.Set<E>(PlainWrapper<E>); };
    ForEachEntryOf<Family::Program>(addPlain);
    ForEachEntryOf<Family::Uniform>(addPlain);
    ForEachEntryOf<Family::ProgramUniform>(addPlain);
}

}  // namespace ZyvShim
