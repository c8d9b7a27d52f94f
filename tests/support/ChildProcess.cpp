/*
 * Runs a command with both output streams going to a file in its own temporary folder, and follows
 * it until it ends. The constructor forks, IsRunning polls and stores the exit status, and Wait
 * repeats that poll. Once m_status is set the child has been reaped, and its pid may belong to
 * another process, so Signal and the destructor leave it alone.
 */
#include "tests/support/ChildProcess.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <system_error>

namespace ZyvTest
{

namespace
{

constexpr int kCannotRun = 127;
constexpr int kSignalBase = 128;

std::vector<std::string> EnvironmentWith(std::vector<std::string> variables)
{
    for (char** entry = environ; *entry != nullptr; ++entry)
    {
        const std::string_view inherited = *entry;
        // The prefix keeps the "=", so a given "PATH=x" replaces PATH but not PATHS.
        const std::string_view prefix = inherited.substr(0, inherited.find('=') + 1);
        if (std::none_of(variables.begin(), variables.end(), [&](const auto& v) { return v.starts_with(prefix); }))
            variables.emplace_back(inherited);
    }
    return variables;
}

std::vector<char*> PointersTo(const std::vector<std::string>& texts)
{
    // The extra element stays null and ends the list for execvpe. The pointers borrow from the
    // texts, which must outlive them.
    std::vector<char*> pointers(texts.size() + 1);
    std::transform(texts.begin(), texts.end(), pointers.begin(),
                   [](const std::string& text) { return const_cast<char*>(text.c_str()); });
    return pointers;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& command, const std::vector<std::string>& variables)
{
    // Everything is prepared first: the child of a threaded process may not allocate.
    const std::vector<std::string> environment = EnvironmentWith(variables);
    const std::vector<char*> argv = PointersTo(command);
    const std::vector<char*> envp = PointersTo(environment);
    // Close-on-exec closes this descriptor in the new program, while the copies that dup2 makes
    // stay open.
    const int output = open((m_folder.Path() / "output").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);

    m_pid = fork();
    if (m_pid == 0)
    {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        dup2(output, STDOUT_FILENO);
        dup2(output, STDERR_FILENO);
        execvpe(argv[0], argv.data(), envp.data());
        _exit(kCannotRun);
    }
    close(output);
    if (m_pid < 0)
        throw std::system_error(errno, std::generic_category(), "fork");
}

ChildProcess::~ChildProcess()
{
    if (!IsRunning())
        return;
    Signal(SIGKILL);
    waitpid(m_pid, nullptr, 0);
}

void ChildProcess::Signal(int signal) const
{
    if (!m_status)
        kill(m_pid, signal);
}

bool ChildProcess::IsRunning()
{
    int status = 0;
    // Reaping happens once, as a second waitpid could not find the child. Death by SIGKILL, signal
    // 9, is stored as 137.
    if (!m_status && waitpid(m_pid, &status, WNOHANG) == m_pid)
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : kSignalBase + WTERMSIG(status);
    return !m_status;
}

std::optional<int> ChildProcess::Wait(std::chrono::milliseconds limit)
{
    // Running out of time does not stop the child, so a caller may signal it and wait again.
    return WaitFor([&] { return !IsRunning(); }, limit) ? m_status : std::nullopt;
}

std::string ChildProcess::Output() const
{
    return ReadText(m_folder.Path() / "output");
}

}  // namespace ZyvTest
