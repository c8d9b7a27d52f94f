#pragma once

#include <string>

namespace ZyvProfiler
{

// Stands for every process, present and future, where a process is selected or deselected.
inline constexpr int kAllProcesses = -1;

// A connected application, or a capture file that is being replayed.
struct ProcessInfo
{
    std::string name;  // the program's name, or the path of the capture file
    int pid = 0;
    bool selected = false;  // do not read it while another thread changes the selection
};

}  // namespace ZyvProfiler
