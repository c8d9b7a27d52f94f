// System calls that fail for one thread, as they do where the kernel, the filesystem or the system's limits refuse
// them. The thread's children inherit the refusals, and nothing lifts them: give them a thread of its own.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace ZyvTest
{

// One argument of a system call, as the kernel sees it.
struct Argument
{
    Argument(uint32_t position, uint64_t word) : index(position), value(word) {}
    Argument(uint32_t position, const void* address) : index(position), value(reinterpret_cast<uintptr_t>(address)) {}

    uint32_t index;
    uint64_t value;
};

// A system call that fails with an error; with an argument, only the calls that pass that.
struct Refusal
{
    long call;
    uint32_t error;
    std::optional<Argument> only = std::nullopt;
};

// For the calling thread alone. False when that cannot be had, as under an emulator.
[[nodiscard]] bool RefuseOnThisThread(const std::vector<Refusal>& refusals);

}  // namespace ZyvTest
