// What the host can find out about the GPU by itself.
#pragma once

#include <cstdint>
#include <string>

namespace ZyvProfiler
{

struct GpuGlInfo
{
    static constexpr const char* kUnknown = "Unknown";

    std::string eglVendor = kUnknown;
    std::string eglVersion = kUnknown;
    std::string glVendor = kUnknown;
    std::string glVersion = kUnknown;
    std::string glRenderer = kUnknown;
    std::string glShadingLanguageVersion = kUnknown;
};

// Opens the EGL and GLES libraries for the whole process, unless they are open. False leaves neither open.
bool LoadGLLibraries();
void UnloadGLLibraries();

// Reads the texts through a context of its own, and leaves the calling thread's binding as it was. False when the
// libraries are not loaded or a step fails; the fields that were not reached keep their values.
bool GetGPUGlInfo(GpuGlInfo& info);

// In hertz. 1 when the kernel driver's list cannot be opened, 0 when it has no whole line.
uint32_t GetMaxGPUClock();

}  // namespace ZyvProfiler
