/*
 * Checks how GL and EGL calls travel through the driver's table of entries, from an exported or
 * fetched name to an installed wrapper and on to the driver's own function. The wrappers count in
 * file-wide atomics and forward the call, so a test sees both that it was diverted and that it
 * still took effect. The counters outlive a test, so a test that reads one sets it to zero first.
 * The fixture's destructor puts the driver's functions back for both variants.
 */
#include "tests/platform/driver/DriverFixture.h"
#include "tests/support/Environment.h"
#include "tests/support/WaitFor.h"

#include <EGL/eglext.h>
#include <dlfcn.h>

#include <atomic>
#include <sstream>
#include <thread>

namespace ZyvTest
{
namespace
{

using Dispatch = DriverFixture;

// Splits the header at white space and keeps a word that follows one ending in APIENTRY. From
// "GL_APICALL void GL_APIENTRY glClear (GLbitfield mask);" it takes "glClear", as the Khronos
// headers put a space before the parenthesis. Function pointer types use APIENTRYP and so do not
// match.
std::vector<std::string> FunctionsDeclaredIn(const std::string& header)
{
    std::vector<std::string> names;
    std::istringstream words(ReadText(ZYV_KHRONOS_INCLUDE_DIR "/" + header));
    for (std::string previous, word; words >> word; previous = word)
    {
        if (previous.ends_with("APIENTRY") && (word.starts_with("gl") || word.starts_with("egl")))
            names.push_back(word);
    }
    return names;
}

// Atomic because several rendering threads may be inside the wrapper at once.
std::atomic<int> wrappedClears = 0;

// A wrapper gets the context's handle ahead of the GL arguments and must pass it on to the
// driver's own function.
void CountingClear(ContextHandle handle, GLbitfield mask)
{
    EXPECT_EQ(handle, Own<Entry::kDrvGetContext>()());
    ++wrappedClears;
    Own<Entry::glClear>()(handle, mask);
}

std::atomic<int> wrappedEnables = 0;

void CountingEnablei(ContextHandle handle, GLenum capability, GLuint index)
{
    ++wrappedEnables;
    Own<Entry::glEnablei>()(handle, capability, index);
}

TEST(Exports, EachLibraryHasEveryFunctionOfItsApi)
{
    for (const auto& [header, library, count] :
         {std::tuple("EGL/egl.h", "libEGL_velmar.so", 44U), std::tuple("GLES3/gl32.h", "libGLESv2_velmar.so", 358U)})
    {
        const std::vector<std::string> names = FunctionsDeclaredIn(header);
        // The exact count keeps the loop below from passing on a header that was read wrongly or
        // gave no names.
        ASSERT_EQ(names.size(), count);
        for (const std::string& name : names)
        {
            Dl_info owner{};
            // The default lookup finds the definition that the process really uses, and dladdr
            // then names the library that holds it.
            ASSERT_NE(dladdr(dlsym(RTLD_DEFAULT, name.c_str()), &owner), 0) << name;
            EXPECT_THAT(owner.dli_fname, testing::EndsWith(library)) << name;
        }
    }
}

TEST_F(Dispatch, FunctionsWithoutAnIdReachTheSystem)
{
    EXPECT_EQ(Own<Entry::unnamed0x212C>(), nullptr);
    // The mask is set through the exported function and read back through a fetched pointer, so
    // both have to reach the same context.
    glColorMaski(0, GL_TRUE, GL_FALSE, GL_FALSE, GL_TRUE);
    GLboolean mask[4] = {};
    reinterpret_cast<PFNGLGETBOOLEANI_VPROC>(eglGetProcAddress("glGetBooleani_v"))(GL_COLOR_WRITEMASK, 0, mask);
    EXPECT_THAT(mask, testing::ElementsAre(GL_TRUE, GL_FALSE, GL_FALSE, GL_TRUE));

    EGLSync fence = eglCreateSync(m_display.Handle(), EGL_SYNC_FENCE, nullptr);
    EXPECT_EQ(eglClientWaitSync(m_display.Handle(), fence, EGL_SYNC_FLUSH_COMMANDS_BIT, EGL_FOREVER),
              EGL_CONDITION_SATISFIED);
    EXPECT_TRUE(eglDestroySync(m_display.Handle(), fence));
}

TEST_F(Dispatch, AWrapperTakesCallsOfItsVariantByEitherRoute)
{
    const auto own = Own<Entry::glClear>();
    // Fetched before the wrapper is installed. The pointer must lead to the dispatching entry, or
    // calls through it would miss a wrapper that comes later.
    const auto fetchedEarlier = reinterpret_cast<PFNGLCLEARPROC>(eglGetProcAddress("glClear"));
    wrappedClears = 0;
    Install<Entry::glClear>(&CountingClear);
    // Asking for the driver's own function after the installation must not return the wrapper, or
    // CountingClear would call itself without end.
    EXPECT_EQ(Own<Entry::glClear>(), own);

    ClearTo(kGreen);
    fetchedEarlier(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(wrappedClears, 2);
    EXPECT_EQ(ReadPixel(), kGreen);
    EXPECT_EQ(Own<Entry::kDrvContextVariant>()(), ZyvDriver::kPrimaryVariant);

    // A context without error checking uses the secondary variant, which has no wrapper yet. The
    // count therefore stays at 2 for the first red clear and reaches 3 after the installation
    // below.
    const HeadlessContext unchecked(m_display, kSize, EGL_NO_CONTEXT, {EGL_CONTEXT_OPENGL_NO_ERROR_KHR, EGL_TRUE});
    EXPECT_EQ(Own<Entry::kDrvContextVariant>()(), ZyvDriver::kSecondaryVariant);
    ClearTo(kRed);
    EXPECT_EQ(wrappedClears, 2);
    // Installing writes to the table of the variant selected here, so this has to come first.
    Own<Entry::kDrvSelectVariant>()(ZyvDriver::kSecondaryVariant);
    Install<Entry::glClear>(&CountingClear);
    ClearTo(kRed);
    EXPECT_EQ(wrappedClears, 3);
}

// As in any driver, an extension's name of a function with an id gives that function: the dispatching entry of the id.
TEST_F(Dispatch, AnExtensionsNameOfAFunctionTakesItsCallsToTheWrapperOfItsId)
{
    // The entry list is included with its other two macros empty, so just the suffixed names
    // produce rows. A name glEnablei with the suffix EXT becomes the pair "glEnableiEXT" and
    // "glEnablei".
    const struct
    {
        const char* suffixed;
        const char* core;
    } names[] = {
#define ZYV_ENTRY(...)
#define ZYV_UNNAMED_ENTRY(...)
#define ZYV_SUFFIXED_NAME(name, suffix) {#name #suffix, #name},
#include <ZyvProfiler/DriverEntries.def>
    };
    EXPECT_EQ(std::size(names), 10U);
    for (const auto& [suffixed, core] : names)
        EXPECT_EQ(eglGetProcAddress(suffixed), eglGetProcAddress(core)) << suffixed;

    wrappedEnables = 0;
    Install<Entry::glEnablei>(&CountingEnablei);
    // Each name enables blending on a draw buffer of its own, so the second check cannot pass on
    // the state that the first call left.
    for (const GLuint index : {1, 2})
    {
        const char* const name = index == 1 ? "glEnableiEXT" : "glEnableiOES";
        reinterpret_cast<PFNGLENABLEIPROC>(eglGetProcAddress(name))(GL_BLEND, index);
        EXPECT_TRUE(glIsEnabledi(GL_BLEND, index)) << name;
    }
    EXPECT_EQ(wrappedEnables, 2);
}

TEST_F(Dispatch, EntriesChangeWhileThreadsCreateUseAndDestroyContexts)
{
    constexpr int kThreads = 3;
    std::atomic<int> finished = 0;
    const auto render = [&] {
        for (const Pixel color : {kRed, kGreen, kBlue})
        {
            const HeadlessContext context(m_display, kSize);
            for (int repeat = 0; repeat < 50; ++repeat)
                ClearTo(color);
            EXPECT_EQ(ReadPixel(), color);
        }
        ++finished;
    };
    // Declared after the counter and the lambda that the threads refer to. A jthread joins when it
    // is destroyed, so even after a timeout the threads end before those two go.
    std::vector<std::jthread> threads;
    for (int index = 0; index < kThreads; ++index)
        threads.emplace_back(render);

    bool wrapped = false;
    // Each poll swaps the entry between the wrapper and the driver's function while the threads
    // render. How many clears meet the wrapper depends on timing, so the threads check pixels and
    // nobody checks the count.
    EXPECT_TRUE(WaitFor([&] {
        wrapped = !wrapped;
        Install<Entry::glClear>(wrapped ? &CountingClear : Own<Entry::glClear>());
        return finished == kThreads;
    }));
}

TEST_F(Dispatch, TheHandleFollowsWhatIsReallyCurrent)
{
    const auto handle = Own<Entry::kDrvGetContext>();
    const ContextHandle first = handle();
    ASSERT_NE(first, 0U);
    std::thread([&] { EXPECT_EQ(handle(), 0U); }).join();

    // Surfaces without a context are an error in EGL, so this call fails and the first context
    // stays current.
    EXPECT_FALSE(eglMakeCurrent(m_display.Handle(), m_context.Surface(), m_context.Surface(), EGL_NO_CONTEXT));
    EXPECT_EQ(handle(), first);

    // A destroyed context works on for as long as it is current.
    const HeadlessContext second(m_display, kSize);
    eglDestroyContext(m_display.Handle(), second.Handle());
    EXPECT_THAT(handle(), testing::AllOf(testing::Ne(0U), testing::Ne(first)));
    ClearTo(kBlue);
    EXPECT_EQ(ReadPixel(), kBlue);

    // This lets go of the destroyed context as well. The enable below then runs with no context to
    // hold its state, and must leave the thread able to make the first one current again under its
    // old handle.
    eglReleaseThread();
    EXPECT_EQ(handle(), 0U);
    glEnable(GL_MULTISAMPLE_EXT);
    m_context.MakeCurrent();
    EXPECT_EQ(handle(), first);
}

TEST_F(Dispatch, KeepsTheCapabilitiesAndMarkersThatTheSystemLacks)
{
    glDisable(GL_MULTISAMPLE_EXT);
    glEnable(ZyvDriver::kPerfMonitorGlobalMode);
    glEnable(GL_BLEND);
    glInsertEventMarkerEXT(0, "marker");
    EXPECT_FALSE(glIsEnabled(GL_MULTISAMPLE_EXT));
    EXPECT_TRUE(glIsEnabled(ZyvDriver::kPerfMonitorGlobalMode));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(glGetError(), GLenum{GL_NO_ERROR});

    // The states that the driver keeps itself belong to a context: a new one starts with
    // multisampling on and the global mode off, whatever was set in the first.
    const HeadlessContext other(m_display, kSize);
    EXPECT_TRUE(glIsEnabled(GL_MULTISAMPLE_EXT));
    EXPECT_FALSE(glIsEnabled(ZyvDriver::kPerfMonitorGlobalMode));
}

TEST_F(Dispatch, TheShimsOwnCallsLeaveTheApplicationsErrors)
{
    // After the real swap the wrapper makes one call that succeeds and one that fails on the
    // missing display. Neither may replace the error that the application gets from its own swap.
    Install<Entry::eglSwapBuffers>([](EGLDisplay display, EGLSurface surface) {
        const EGLBoolean result = Own<Entry::eglSwapBuffers>()(display, surface);
        Own<Entry::eglGetCurrentContext>()();
        Own<Entry::eglQuerySurface>()(EGL_NO_DISPLAY, surface, EGL_WIDTH, nullptr);
        return result;
    });
    EXPECT_FALSE(eglSwapBuffers(m_display.Handle(), EGL_NO_SURFACE));
    EXPECT_EQ(eglGetError(), EGL_BAD_SURFACE);
    EXPECT_EQ(eglGetError(), EGL_SUCCESS);
    // This failure is left unread. The good swap after it must reset the error to success, as EGL
    // reports on the latest call.
    eglSwapBuffers(m_display.Handle(), EGL_NO_SURFACE);
    m_context.Swap();
    EXPECT_EQ(eglGetError(), EGL_SUCCESS);

    // Leaves an error pending for the application. With state A at zero the shim starts from no
    // error and reads back just its own, after which the application's is still waiting.
    glLineWidth(-1);
    WithStateZero<Entry::kDrvSetSuspendStateA>([] {
        EXPECT_EQ(CallOwn<Entry::glGetError>(), GLenum{GL_NO_ERROR});
        CallOwn<Entry::glEnable>(GL_NONE);
        EXPECT_EQ(CallOwn<Entry::glGetError>(), GLenum{GL_INVALID_ENUM});
    });
    EXPECT_EQ(glGetError(), GLenum{GL_INVALID_VALUE});
}

}  // namespace
}  // namespace ZyvTest
