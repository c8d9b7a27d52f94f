#pragma once

#include "tests/support/Environment.h"
#include "tests/support/WaitFor.h"

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace ZyvTest
{

// A program that a test starts. It is killed when this object, or the thread that made it, goes.
class ChildProcess
{
public:
    // `variables` are "NAME=value" and are added to this process's environment.
    explicit ChildProcess(const std::vector<std::string>& command, const std::vector<std::string>& variables = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t Pid() const { return m_pid; }
    void Signal(int signal) const;
    bool IsRunning();

    // The exit status as a shell gives it (128 + N for signal N), or nothing when the deadline passes.
    std::optional<int> Wait(std::chrono::milliseconds limit = kDeadline);

    // What it has written to standard output and standard error so far.
    std::string Output() const;

private:
    TemporaryFolder m_folder;
    pid_t m_pid = -1;
    std::optional<int> m_status;
};

}  // namespace ZyvTest
