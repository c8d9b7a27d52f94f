#pragma once

#include <string>
#include <thread>

// Names `thread`, or the calling thread when that is null. Returns 0 or an error number: the kernel takes at
// most 15 characters.
int SetThreadName(std::thread* thread, const std::string& name);
