// A stand-in for the vendor's EGL and GLES libraries. It bears their names, so a test that links it has it
// found by dlopen, and needs no GL.
#pragma once

#include <ZyvProfiler/Export.h>

#include <string>

namespace ZyvTest
{

struct FakeGLState
{
    std::string failingCall;
    void* currentContext = nullptr;
    void* currentDraw = nullptr;
    void* currentRead = nullptr;
    int liveObjects = 0;
};

ZYV_EXPORT FakeGLState& FakeGL();

}  // namespace ZyvTest
