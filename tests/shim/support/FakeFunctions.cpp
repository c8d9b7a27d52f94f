/*
 * Generates a real, callable function for each driver entry and variant, and maps entries to their
 * names. The entry lists are included twice, each time with macros that turn a line into a switch
 * case. The generated functions turn their typed arguments into words, hand them to
 * FakeDriver::Handle and convert the word that comes back.
 */
#include "tests/shim/support/FakeFunctions.h"

#include "tests/shim/support/FakeDriver.h"

namespace ZyvTest
{

namespace
{

// Entry and variant are template arguments, because a plain function pointer has no other place to
// carry them.
template <Entry E, uint32_t Variant, typename Result, typename... Args>
Result PassOn(Args... args)
{
    const std::array<Word, sizeof...(Args)> words = {ToWord(args)...};
    return FromWord<Result>(FakeDriver::Handle(E, Variant, words));
}

// The unused pointer parameter only lets the compiler deduce the result and argument types from
// the prototype.
template <Entry E, typename Result, typename... Args>
ProfilerProc FunctionOf(uint32_t variant, Result (*)(Args...))
{
    using namespace ZyvDriver;
    return variant == kPrimaryVariant ? reinterpret_cast<ProfilerProc>(&PassOn<E, kPrimaryVariant, Result, Args...>)
                                      : reinterpret_cast<ProfilerProc>(&PassOn<E, kSecondaryVariant, Result, Args...>);
}

}  // namespace

ProfilerProc FakeFunction(Entry entry, uint32_t variant)
{
    switch (entry)
    {
#define ZYV_CASE(name) \
    case Entry::name:  \
        return FunctionOf<Entry::name>(variant, static_cast<ZyvDriver::Prototype<Entry::name>*>(nullptr));
#define ZYV_SERVICE(id, name, prototype) ZYV_CASE(name)
#include <ZyvProfiler/DriverServices.def>
#define ZYV_ENTRY(id, name, family, skipValue) ZYV_CASE(name)
#define ZYV_UNNAMED_ENTRY(id, result, words, floats, family, skipValue) ZYV_CASE(unnamed##id)
#include <ZyvProfiler/DriverEntries.def>
#undef ZYV_CASE
    }
    // Reached only when the id matches no listed entry, since each case returns.
    return nullptr;
}

std::string NameOf(Entry entry)
{
    switch (entry)
    {
#define ZYV_CASE(name) \
    case Entry::name:  \
        return #name;
#define ZYV_SERVICE(id, name, prototype) ZYV_CASE(name)
#include <ZyvProfiler/DriverServices.def>
#define ZYV_ENTRY(id, name, family, skipValue) ZYV_CASE(name)
#define ZYV_UNNAMED_ENTRY(id, result, words, floats, family, skipValue) ZYV_CASE(unnamed##id)
#include <ZyvProfiler/DriverEntries.def>
#undef ZYV_CASE
    }
    return "?";
}

}  // namespace ZyvTest
