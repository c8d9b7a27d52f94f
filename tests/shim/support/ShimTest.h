#pragma once

#include "protocol/FrameKind.h"
#include "tests/shim/support/FakeDriver.h"
#include "tests/shim/support/FakeServices.h"
#include "tests/shim/support/TestHost.h"
#include "tests/support/Environment.h"
#include "tests/support/WaitFor.h"

#include <gmock/gmock.h>

namespace ZyvTest
{

// The shim, linked into the test, on the fake driver and an empty device.
class ShimTest : public testing::Test
{
protected:
    // Starts the shim and makes a context current.
    void StartApplication(uint32_t level = 2)
    {
        ASSERT_EQ(driver.Start(level), 1U);
        context = driver.CreateContext();
        ASSERT_TRUE(driver.MakeCurrent(context));
    }

    // Connects a host that chooses the delimiters itself, so that they do not depend on what the test calls.
    void ConnectHost(uint32_t delimiters = ZyvStream::kFrameKindSwapBuffers)
    {
        host.reset();
        host.emplace();
        host->Set(ZyvStream::kTokenSetAutoDelimiter, 0);
        host->Set(ZyvStream::kTokenSetFrameDelimiters, delimiters);
    }

    // Switches an override of the context, or a control bit, and ends the frame so that it takes effect.
    void Override(uint32_t token, bool on = true)
    {
        host->Switch(token, IdOf(context), on);
        driver.Swap();
        driver.ClearCalls();
    }

    DeviceRoot device;
    FakeDriver driver{{InitializeProfiler, UpdateProfiler, ShutdownProfiler}};
    EGLContext context = EGL_NO_CONTEXT;
    std::optional<TestHost> host;
};

}  // namespace ZyvTest
