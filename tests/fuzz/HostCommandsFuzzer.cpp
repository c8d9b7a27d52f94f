// Feeds host commands to the shim on the fake driver, while an application draws frames in between.
#include "platform/android/Device.h"
#include "shim/runtime/server/Commands.h"
#include "shim/runtime/state/ProfilerThreadState.h"
#include "tests/fuzz/HostCommandsInput.h"
#include "tests/shim/overrides/FakePrograms.h"
#include "tests/shim/support/FakeServices.h"
#include "tests/support/Environment.h"

using namespace ZyvStream;
using namespace ZyvTest;

namespace
{

constexpr EGLint kSurfaceSize = 4;

void Require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

class Application
{
public:
    explicit Application(uint32_t level)
    {
        m_driver.StopRecording();
        AddFakeMonitors(m_driver);
        AddFakeScope(m_driver, {8, 0});
        m_driver.Returns(Entry::kDrvStartCapture, 1);
        m_driver.Returns(Entry::eglGetCurrentSurface, ToWord(kWindow));
        m_driver.On<Entry::eglQuerySurface>([](EGLDisplay, EGLSurface, EGLint, EGLint* value) {
            *value = kSurfaceSize;
            return EGL_TRUE;
        });
        m_driver.Start(level);

        m_driver.SetNextContext(FromWord<EGLContext>(kFirstContextId));
        m_contexts[0] = m_driver.CreateContext();
        m_driver.MakeCurrent(m_contexts[0]);
        for (GLuint& program : m_names)
            program = m_programs.Create();
        m_driver.Call<Entry::glUseProgram>(m_names[0]);
    }

    // Whatever a host sends, the shim names no object that does not exist, leaks no shader, and gives the
    // driver its third state back.
    ~Application()
    {
        Require(m_programs.Errors() == 0 && m_programs.ShaderCount() == 0);
        Require(ZyvShim::CallDriver<Entry::kDrvSuspendStateC>() != 0);
        m_driver.Stop();
    }

    void Step(ApplicationStep step, uint32_t argument)
    {
        GLuint& program = m_names[argument % m_names.size()];
        switch (step)
        {
        case kStepDraw: return m_driver.Draw();
        case kStepOtherDelimiters: return CallOtherDelimiters();
        case kStepRenderState: return SetRenderState(argument);
        case kStepUseProgram: return m_driver.Call<Entry::glUseProgram>(program);
        case kStepSetUniforms: return SetUniforms(program, static_cast<GLint>(argument));
        case kStepRelink: return m_driver.Call<Entry::glLinkProgram>(program);
        case kStepRecreateProgram: return Recreate(program);
        case kStepSwitchContext: return SwitchContext();
        default: return m_driver.Swap();
        }
    }

private:
    void CallOtherDelimiters()
    {
        m_driver.Call<Entry::glClear>(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        m_driver.Call<Entry::glFlush>();
        m_driver.Call<Entry::glFinish>();
    }

    void SetRenderState(GLenum capability)
    {
        m_driver.Call<Entry::glEnable>(capability);
        m_driver.Call<Entry::glCullFace>(GL_FRONT);
        m_driver.Call<Entry::glScissor>(0, 0, 8, 8);
    }

    void SetUniforms(GLuint program, GLint location)
    {
        m_driver.Call<Entry::glUniform1f>(location, 1.0F);
        m_driver.Call<Entry::glProgramUniform1i>(program, location, 1);
        m_driver.Call<Entry::glUniformBlockBinding>(program, 0, 1);
    }

    // A host may have the application's calls skipped, and then there is no new program.
    void Recreate(GLuint& program)
    {
        if (const GLuint created = m_programs.Create())
            m_driver.Call<Entry::glDeleteProgram>(std::exchange(program, created));
    }

    void SwitchContext()
    {
        if (m_contexts[1] == EGL_NO_CONTEXT)
            m_contexts[1] = m_driver.CreateContext(m_contexts[0]);
        if (m_contexts[1] == EGL_NO_CONTEXT)
            return;
        std::swap(m_contexts[0], m_contexts[1]);
        m_driver.MakeCurrent(m_contexts[0]);
    }

    // Without UpdateProfiler no server starts, so the fuzzer needs no port.
    FakeDriver m_driver{{InitializeProfiler, [](uint32_t) {}, ShutdownProfiler}};
    FakePrograms m_programs{m_driver};
    std::array<GLuint, kApplicationPrograms> m_names = {};
    std::array<EGLContext, 2> m_contexts = {};  // the current one first
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const DeviceRoot device;
    // The one temporary directory that the shim empties when it starts.
    static const auto files = device.MakeDirectory(std::string("/data/data/") + ZyvPlatform::ProgramName());
    static const ScopedVariable progOverrides("DEBUG_EGL_PROFILER_PROGOVERRIDES", "1");

    // Each input starts as a new process does, with all threads on one record.
    ZyvShim::Detail::g_contextRecordCount = 0;
    Application application(size % 2 == 0 ? 2 : 3);

    ByteReader input({data, size});
    while (std::optional<ZYVSTREAMHeader> header = input.Read<ZYVSTREAMHeader>())
    {
        if (!ZyvShim::IsCommandFamily(header->id))
        {
            application.Step(ApplicationStep{header->id % kStepCount}, header->argument);
            continue;
        }

        // A copy, so that a read past the payload does not land in the next token.
        header->payloadLength = std::min<size_t>(header->payloadLength, input.Rest().size());
        const Bytes rest = *input.Take(header->payloadLength);
        const std::vector<uint8_t> payload(rest.begin(), rest.end());
        ZyvShim::DispatchCommand(ZyvShim::GetProfilerShimState(), *header, payload);
    }

    for (const ApplicationStep step : {kStepFrame, kStepSetUniforms, kStepDraw, kStepFrame})
        application.Step(step, 0);
    return 0;
}
