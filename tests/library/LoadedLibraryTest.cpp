#include "tests/shim/support/FakeDriver.h"
#include "tests/support/Environment.h"

#include <dlfcn.h>
#include <gmock/gmock.h>

#include <numeric>

namespace ZyvTest
{
namespace
{

using namespace ZyvDriver;

template <typename Function>
Function Symbol(const char* name)
{
    static void* const library = dlopen(ZYV_BINARY_DIR "/lib/libZyvProfiler.so", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        throw std::runtime_error(dlerror());
    return reinterpret_cast<Function>(dlsym(library, name));
}

class LoadedLibrary : public testing::Test
{
protected:
    DeviceRoot device;
    FakeDriver driver{{Symbol<decltype(&InitializeProfiler)>("InitializeProfiler"),
                       Symbol<decltype(&UpdateProfiler)>("UpdateProfiler"),
                       Symbol<decltype(&ShutdownProfiler)>("ShutdownProfiler")}};
};

TEST_F(LoadedLibrary, TheLevelAndTheSwitchesChooseTheWrappersOfBothVariants)
{
    const struct
    {
        uint32_t level;
        const char* variable;
        const char* value;
        size_t wrappers;
    } cases[] = {
        {0, "UNUSED", "", 0},
        {2, "DEBUG_EGL_PROFILER_STDDELIM", "0", 562},
        {3, "UNUSED", "", 21},
        {3, "DEBUG_EGL_PROFILER_STDDELIM", "off", 0},
        {3, "DEBUG_EGL_PROFILER_DRAWCALLDELIM", "YES", 21 + 13},
        {3, "DEBUG_EGL_PROFILER_DRAWCALLDELIM", "Yes", 21},
        {3, "DEBUG_EGL_PROFILER_PROGOVERRIDES", "1", 21 + 1},
    };
    for (const auto& [level, variable, value, wrappers] : cases)
    {
        SCOPED_TRACE(testing::Message() << "level " << level << ", " << variable << "=" << value);
        const ScopedVariable property(variable, value);
        EXPECT_EQ(driver.Start(level), 1U);
        EXPECT_EQ(driver.WrappedEntries(kPrimaryVariant).size(), wrappers);
        EXPECT_EQ(driver.WrappedEntries(kSecondaryVariant), driver.WrappedEntries(kPrimaryVariant));
        driver.Stop();
    }
}

// Every byte differs from every other, and as a float or a double each word is a signalling NaN, which any
// conversion on the way would change.
Word Pattern(size_t index)
{
    return 0x7FF1A2B37F810C00 + index * 0x0000010100000101;
}

// Returns the result, and what was passed: the bits that each parameter's type can hold.
template <typename Result, typename... Args>
std::pair<Word, std::vector<Word>> CallWithPatterns(Result (*function)(Args...))
{
    return [&]<size_t... I>(std::index_sequence<I...>)
    {
        const std::vector<Word> passed = {ToWord(FromWord<Args>(Pattern(I)))...};
        if constexpr (std::is_void_v<Result>)
            return function(FromWord<Args>(Pattern(I))...), std::pair(Word{0}, passed);
        else
            return std::pair(ToWord(function(FromWord<Args>(Pattern(I))...)), passed);
    }
    (std::index_sequence_for<Args...>());
}

template <typename Function>
void ExpectExactForwarding(FakeDriver& driver, Entry entry)
{
    SCOPED_TRACE(NameOf(entry));
    constexpr Word kResult = 0x8877665544332211;
    driver.Returns(entry, kResult);
    driver.ClearCalls();

    auto* const wrapper = reinterpret_cast<Function*>(driver.Installed(entry));
    const auto [result, passed] = CallWithPatterns(wrapper);

    std::vector<DriverCall> calls = driver.Calls({entry});
    ASSERT_EQ(calls.size(), 1U);
    if (IsGles(entry))
        calls[0].arguments.insert(calls[0].arguments.begin(), calls[0].handle);
    EXPECT_EQ(calls[0].arguments, passed);

    using Result = typename decltype(std::function(wrapper))::result_type;
    if constexpr (!std::is_void_v<Result>)
    {
        EXPECT_EQ(result, ToWord(FromWord<Result>(kResult)));
    }
}

// Delimiters and context calls use their arguments, and have tests of their own.
bool OnlyForwards(Family family)
{
    return family != Family::Delimiter && family != Family::ContextLifecycle;
}

TEST_F(LoadedLibrary, WrappersHandOnArgumentsAndResultBitForBit)
{
    const struct
    {
        Entry entry;
        Family family;
        void (*check)(FakeDriver&, Entry);
    } rows[] = {
#define ZYV_ENTRY(id, name, family, skipValue) \
    {Entry::name, Family::family, ExpectExactForwarding<Prototype<Entry::name>>},
#define ZYV_UNNAMED_ENTRY(id, result, words, floats, family, skipValue) ZYV_ENTRY(id, unnamed##id, family, skipValue)
#include <ZyvProfiler/DriverEntries.def>
    };

    driver.Start(2);
    size_t plain = 0;
    for (const auto& row : rows)
    {
        if (!OnlyForwards(row.family))
            continue;
        row.check(driver, row.entry);
        plain += row.family == Family::Plain;
        driver.Returns(row.entry, 0);
    }
    EXPECT_EQ(plain, 57U + 390U);
}

using FifteenWords = WithHandle<UnnamedPrototype<void, 15, 0>>;
static_assert(std::is_same_v<Prototype<Entry::unnamed0x214C>, FifteenWords>);

TEST_F(LoadedLibrary, TheRangedBaseVertexDrawHandsOnFifteenArgumentsToo)
{
    static std::vector<Word> received;
    static ProfilerProc wrapper;
    constexpr uint32_t kId = ZyvDriver::IdOf(Entry::glDrawRangeElementsBaseVertex);
    const ProfilerInitRecord record = {
        2,
        [](uint32_t id) {
            FifteenWords* const function = [](auto... words) { received = {words...}; };
            return id == kId ? reinterpret_cast<ProfilerProc>(function) : nullptr;
        },
        [](uint32_t id, ProfilerProc function) { wrapper = id == kId ? function : wrapper; },
    };
    Symbol<decltype(&InitializeProfiler)>("InitializeProfiler")(&record);

    const std::vector<Word> passed = CallWithPatterns(reinterpret_cast<FifteenWords*>(wrapper)).second;
    EXPECT_EQ(received, passed);
    Symbol<decltype(&ShutdownProfiler)>("ShutdownProfiler")();
}

TEST_F(LoadedLibrary, ItsGlobalOperatorNewZeroFillsAndGivesNullForNothing)
{
    constexpr size_t kSize = 64;
    for (const auto& [newName, deleteName] : {std::pair("_Znwm", "_ZdlPv"), std::pair("_Znam", "_ZdaPv")})
    {
        const auto allocate = Symbol<uint8_t* (*)(size_t)>(newName);
        const auto release = Symbol<void (*)(void*)>(deleteName);
        EXPECT_EQ(allocate(0), nullptr);

        // The second block is most likely the first again.
        for (int round = 0; round < 2; ++round)
        {
            uint8_t* const block = allocate(kSize);
            EXPECT_EQ(std::accumulate(block, block + kSize, 0), 0);
            std::fill_n(block, kSize, 1);
            release(block);
        }
    }
}

}  // namespace
}  // namespace ZyvTest
