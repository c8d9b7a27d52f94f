// What the shim adds to a uniform setter of a program without an active override.
#include "benchmarks/support/EmptyDriver.h"
#include "tests/shim/overrides/Requests.h"
#include "tests/shim/support/TestHost.h"
#include "tests/support/Environment.h"

using namespace ZyvBenchmark;
using ZyvDriver::ContextHandle;

namespace
{

constexpr double kGoal = 4;
constexpr GLuint kProgram = 1;
constexpr GLuint kOtherProgram = 2;

// New names start at 3, so a replacement cannot be mistaken for either of the two programs.
GLuint g_lastName = kOtherProgram;
// The program the driver was last told to bind. The functions below cannot capture anything, so
// their state has to be global.
GLuint g_bound = 0;

// With E spelled out, a lambda without captures converts to that entry's prototype, so the
// compiler checks its signature.
template <Entry E>
void Give(ZyvDriver::Prototype<E>* function)
{
    SetDriverFunction(E, reinterpret_cast<ProfilerProc>(function));
}

// Just enough for a replacement to be built and bound.
void AddPrograms()
{
    Give<Entry::glCreateProgram>([](ContextHandle) { return ++g_lastName; });
    Give<Entry::glCreateShader>([](ContextHandle, GLenum) { return ++g_lastName; });
    Give<Entry::glIsProgram>([](ContextHandle, GLuint) -> GLboolean { return GL_TRUE; });
    Give<Entry::glGetShaderiv>([](ContextHandle, GLuint, GLenum, GLint* value) { *value = GL_TRUE; });
    // Only the link status is 1. Any other query, such as a count or a length, gives 0.
    Give<Entry::glGetProgramiv>(
        [](ContextHandle, GLuint, GLenum what, GLint* value) { *value = what == GL_LINK_STATUS; });
    Give<Entry::glUseProgram>([](ContextHandle, GLuint program) { g_bound = program; });
    Give<Entry::glGetIntegerv>(
        [](ContextHandle, GLenum what, GLint* value) { *value = what == GL_CURRENT_PROGRAM ? g_bound : 0; });
}

// Goes through the installed wrapper, so that the shim sees the bind as it would an application's.
void UseProgram(GLuint program)
{
    reinterpret_cast<ZyvDriver::Prototype<Entry::glUseProgram>*>(InstalledFunction(Entry::glUseProgram))(1, program);
}

// The request has to take effect within this one swap, because main looks at g_bound directly
// afterwards.
void Request(ZyvTest::TestHost& host, const std::vector<uint8_t>& payload)
{
    host.Command(ZyvStream::kTokenOverrideRequest, 0, payload);
    SwapBuffers();
}

// glUniform4fv acts on the bound program, so kProgram is bound first; glProgramUniform1f names it
// itself.
void ReportSetters(const std::string& when)
{
    static const GLfloat kValue[4] = {};
    UseProgram(kProgram);
    ReportWrapperCost<Entry::glUniform4fv>("uniform, " + when, kGoal, 0, 1, kValue);
    ReportWrapperCost<Entry::glProgramUniform1f>("program uniform, " + when, kGoal, kProgram, 0, 1.0F);
}

}  // namespace

int main()
{
    // Set before the library is loaded, so that it is in place whenever the library reads it.
    const ZyvTest::ScopedVariable progOverrides("DEBUG_EGL_PROFILER_PROGOVERRIDES", "1");
    AddPrograms();
    StartEmptyDriver();
    UseNewContext();
    ReportSetters("no host");

    // The first figures are taken before this, while no server is running. The shim has to listen
    // before a host can reach it.
    StartServer();
    ZyvTest::TestHost host;
    UseProgram(kOtherProgram);
    Request(host, ZyvTest::InstallRequest(kOtherProgram, {"vertex", "fragment"}));
    // The driver was last asked for program 2. If a replacement was bound, g_bound holds a name
    // from 3 upwards; if not, the later figures would measure nothing of interest.
    if (g_bound == kOtherProgram)
    {
        std::fputs("no replacement was bound\n", stderr);
        return EXIT_FAILURE;
    }
    ReportSetters("other overridden");

    // Installing and then switching off leaves the shim with a request for kProgram but no active
    // override.
    Request(host, ZyvTest::InstallRequest(kProgram, {"vertex", "fragment"}));
    Request(host, ZyvTest::SwitchOffRequest(kProgram));
    ReportSetters("switched off");

    UseNewContext();
    ReportSetters("several contexts");
    return ExitStatus();
}
