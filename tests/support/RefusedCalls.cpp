/*
 * Translates refusals into a seccomp filter and installs it on the calling thread. Each refusal
 * becomes a block of instructions that returns its error on a match and otherwise jumps to the
 * next block, so the first match wins and a call that matches none is allowed.
 */
#include "tests/support/RefusedCalls.h"

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>

#include <cstddef>

namespace ZyvTest
{
namespace
{

void AddRefusal(std::vector<sock_filter>& program, const Refusal& refusal)
{
    // Each jump that does not match skips the rest of this refusal.
    constexpr uint8_t kArgumentTest = 4;
    const auto loadWord = [](uint32_t offset) -> sock_filter { return BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offset); };
    const auto jumpUnless = [](uint32_t value, uint8_t skipped) -> sock_filter {
        return BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, value, 0, skipped);
    };
    program.push_back(loadWord(offsetof(seccomp_data, nr)));
    // Without an argument one instruction is skipped, the return. With one, five are: two loads,
    // two jumps and the return.
    program.push_back(jumpUnless(static_cast<uint32_t>(refusal.call), refusal.only ? kArgumentTest + 1 : 1));
    if (refusal.only)
    {
        // The low word first, as the kernel stores the arguments on the machines that these tests run on.
        const uint64_t value = refusal.only->value;
        const auto offset =
            static_cast<uint32_t>(offsetof(seccomp_data, args) + refusal.only->index * sizeof(uint64_t));
        program.push_back(loadWord(offset));
        // The filter loads 32 bits at a time, so both halves must match. A wrong low half skips
        // three instructions, a wrong high half one.
        program.push_back(jumpUnless(static_cast<uint32_t>(value), 3));
        program.push_back(loadWord(offset + sizeof(uint32_t)));
        program.push_back(jumpUnless(static_cast<uint32_t>(value >> 32U), 1));
    }
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | refusal.error));
}

}  // namespace

bool RefuseOnThisThread(const std::vector<Refusal>& refusals)
{
    std::vector<sock_filter> program;
    for (const Refusal& refusal : refusals)
        AddRefusal(program, refusal);
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    const sock_fprog filter = {static_cast<unsigned short>(program.size()), program.data()};
    // The kernel demands this flag before an unprivileged thread may install a filter.
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

}  // namespace ZyvTest
