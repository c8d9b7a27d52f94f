// This process as an application under the real shim.
#include "tests/support/Environment.h"
#include "tests/support/gl/GlSupport.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace ZyvTest
{
namespace
{

// The context is left current on purpose: many programs exit that way, and the shim is shut down after Mesa.
TEST(ThroughShim, ErrorsReachTheApplicationAndItExitsWithItsContextCurrent)
{
    const ScopedVariable level("ZYV_DRIVER_LEVEL", "2");
    static const HeadlessDisplay& display = *new HeadlessDisplay;
    static const HeadlessContext& context = *new HeadlessContext(display, {8, 8});
    ASSERT_NE(dlopen(ZYV_DRIVER_DIR "/../libZyvProfiler.so", RTLD_LAZY | RTLD_NOLOAD), nullptr);

    EXPECT_FALSE(eglChooseConfig(display.Handle(), nullptr, nullptr, 0, nullptr));
    EXPECT_EQ(eglGetError(), EGL_BAD_PARAMETER);
    EXPECT_FALSE(eglMakeCurrent(display.Handle(), context.Surface(), context.Surface(), EGL_NO_CONTEXT));
    EXPECT_EQ(eglGetError(), EGL_BAD_MATCH);
    EXPECT_EQ(eglCreateSync(display.Handle(), EGL_NONE, nullptr), EGL_NO_SYNC);
    EXPECT_NE(eglGetError(), EGL_SUCCESS);

    glLineWidth(-1);
    context.Swap();
    EXPECT_EQ(eglGetError(), EGL_SUCCESS);
    EXPECT_EQ(glGetError(), GLenum{GL_INVALID_VALUE});
}

}  // namespace
}  // namespace ZyvTest
