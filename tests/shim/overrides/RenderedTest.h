#pragma once

#include "tests/shim/overrides/Requests.h"
#include "tests/shim/support/TestHost.h"
#include "tests/support/Environment.h"
#include "tests/support/gl/GlSupport.h"

#include <gmock/gmock.h>

namespace ZyvTest
{

// An application that really renders, with the shim loaded and a host connected. The shim must leave no GL error.
class RenderedTest : public testing::Test
{
protected:
    static constexpr Size kSize = {4, 4};

    RenderedTest() { host.Set(ZyvStream::kTokenSetAutoDelimiter, 0); }

    void TearDown() override { EXPECT_EQ(glGetError(), GLenum{GL_NO_ERROR}); }

    // Each also ends the frame, so that the command takes effect.
    void Request(uint32_t token, const std::vector<uint8_t>& payload)
    {
        host.Command(token, 0, payload);
        context.Swap();
    }

    void Switch(uint32_t token, bool on)
    {
        host.Switch(token, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(context.Handle())), on);
        context.Swap();
    }

    static Pixel Render()
    {
        ClearTo(kBlack);
        DrawCoveringTriangle();
        return ReadPixel();
    }

    static GLuint CurrentProgram()
    {
        GLint program = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        return program;
    }

    DeviceRoot device;
    ScopedVariable level{"ZYV_DRIVER_LEVEL", "2"};
    ScopedVariable progOverrides{"DEBUG_EGL_PROFILER_PROGOVERRIDES", "1"};
    HeadlessDisplay display;
    HeadlessContext context{display, kSize};
    TestHost host;
};

}  // namespace ZyvTest
