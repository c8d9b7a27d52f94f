// The calls that set render state which the host can force. They record what the application wants, and
// keep it from undoing a forced value.
#include "shim/intercept/PlainWrapper.h"
#include "shim/intercept/WrapperTable.h"
#include "shim/runtime/overrides/ProgramBinding.h"
#include "shim/runtime/overrides/RenderOverrides.h"

namespace ZyvShim
{

namespace
{

// `record` is given the shadow. The call is not forwarded while one of the `forcedBy` bits is set, unless it is
// not `valid`: GL then refuses it and tells the application so, and nothing is kept of it.
template <Entry E, typename Record, typename... Args>
void RecordAndForward(std::initializer_list<Override> forcedBy, bool valid, Record record, Args... args)
{
    ProfilerShimState& state = GetProfilerShimState();
    ProfilerThreadState& thread = GetProfilerThreadState();
    ProfilerContextState* const context = FindCurrentContextState(state, thread);
    if (context != nullptr && valid)
        record(context->shadow);
    if (!valid || !OverridesInForce(state, thread).TestAny(forcedBy))
        ForwardUnlessSkipped<E>(state, thread, args...);
}

bool IsComparison(GLenum function)
{
    return function >= GL_NEVER && function <= GL_ALWAYS;
}

bool IsFace(GLenum face)
{
    return face == GL_FRONT || face == GL_BACK || face == GL_FRONT_AND_BACK;
}

// While colour writes are forced off, GL gets a mask that writes nothing, also to draw buffers that the
// application has since set apart: so whatever lets colour through in GL has come from it after this call.
void ColorMask(ContextHandle handle, GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha)
{
    constexpr Entry kEntry = Entry::glColorMask;
    ProfilerShimState& state = GetProfilerShimState();
    ProfilerThreadState& thread = GetProfilerThreadState();
    ProfilerContextState* const context = FindCurrentContextState(state, thread);
    if (context != nullptr)
    {
        for (DrawBufferState& buffer : context->shadow.DrawBuffers())
            buffer.colorMask = {red, green, blue, alpha};
    }
    if (SkipsAllCalls<kEntry>(state, thread))
        return;
    if (context != nullptr && OverridesInForce(state, thread).Test(Override::NoColorWrites))
    {
        context->shadow.colorWritesOff = true;
        red = green = blue = alpha = GL_FALSE;
    }
    Forward<kEntry>(*thread.table, handle, red, green, blue, alpha);
}

void CullFace(ContextHandle handle, GLenum mode)
{
    const auto record = [&](RenderStateShadow& shadow) { shadow.cullMode = mode; };
    RecordAndForward<Entry::glCullFace>({Override::CullAll, Override::CullBack, Override::CullFront}, IsFace(mode),
                                        record, handle, mode);
}

void DepthFunc(ContextHandle handle, GLenum function)
{
    const auto record = [&](RenderStateShadow& shadow) { shadow.depthFunction = function; };
    RecordAndForward<Entry::glDepthFunc>({Override::DepthNever}, IsComparison(function), record, handle, function);
}

void Scissor(ContextHandle handle, GLint x, GLint y, GLsizei width, GLsizei height)
{
    const auto record = [&](RenderStateShadow& shadow) { shadow.scissorBox = {x, y, width, height}; };
    RecordAndForward<Entry::glScissor>({Override::TinyScissor}, width >= 0 && height >= 0, record, handle, x, y, width,
                                       height);
}

void Viewport(ContextHandle handle, GLint x, GLint y, GLsizei width, GLsizei height)
{
    const auto record = [&](RenderStateShadow& shadow) { shadow.viewport = {x, y, width, height}; };
    RecordAndForward<Entry::glViewport>({Override::TinyViewport}, width >= 0 && height >= 0, record, handle, x, y,
                                        width, height);
}

void RecordStencil(RenderStateShadow& shadow, GLenum face, const StencilFunction& stencil)
{
    if (face == GL_FRONT || face == GL_FRONT_AND_BACK)
        shadow.stencilFront = stencil;
    if (face == GL_BACK || face == GL_FRONT_AND_BACK)
        shadow.stencilBack = stencil;
}

// The forced stencil test never passes, but keeps the application's references and masks. A function that GL
// refuses reaches it unchanged, and is not kept.
template <Entry E, typename... Face>
void SetStencilFunction(ContextHandle handle, GLenum function, GLint reference, GLuint mask, Face... face)
{
    ProfilerShimState& state = GetProfilerShimState();
    ProfilerThreadState& thread = GetProfilerThreadState();
    const bool valid = IsComparison(function);
    ProfilerContextState* const context = FindCurrentContextState(state, thread);
    if (context != nullptr && valid)
        RecordStencil(context->shadow, std::array{face..., GLenum{GL_FRONT_AND_BACK}}[0], {function, reference, mask});
    if (valid && OverridesInForce(state, thread).Test(Override::StencilNever))
        function = GL_NEVER;
    ForwardUnlessSkipped<E>(state, thread, handle, face..., function, reference, mask);
}

void StencilFunc(ContextHandle handle, GLenum function, GLint reference, GLuint mask)
{
    SetStencilFunction<Entry::glStencilFunc>(handle, function, reference, mask);
}

void StencilFuncSeparate(ContextHandle handle, GLenum face, GLenum function, GLint reference, GLuint mask)
{
    SetStencilFunction<Entry::glStencilFuncSeparate>(handle, function, reference, mask, face);
}

bool PassesFilter(ProfilerShimState& state, GLenum capability, bool enable, std::optional<GLuint> drawBuffer)
{
    ProfilerContextState* const context = FindCurrentContextState(state, GetProfilerThreadState());
    return context == nullptr || FilterCapability(state, *context, capability, enable, drawBuffer);
}

// `drawBuffer` is the one further argument of the indexed forms.
template <Entry E, bool Enable, typename... DrawBuffer>
void FilteredCapability(ContextHandle handle, GLenum capability, DrawBuffer... drawBuffer)
{
    ProfilerShimState& state = GetProfilerShimState();
    if (!state.hostOverride || PassesFilter(state, capability, Enable, std::optional<GLuint>(drawBuffer...)))
        PlainWrapper<E>(handle, capability, drawBuffer...);
}

// The monitors' global mode is the shim's to switch.
template <Entry E, bool Enable>
void SetCapability(ContextHandle handle, GLenum capability)
{
    if (capability != ZyvDriver::kPerfMonitorGlobalMode)
        FilteredCapability<E, Enable>(handle, capability);
}

void BindProgramPipeline(ContextHandle handle, GLuint pipeline)
{
    constexpr Entry kEntry = Entry::glBindProgramPipeline;
    ProfilerShimState& state = GetProfilerShimState();
    ProfilerThreadState& thread = GetProfilerThreadState();
    if (SkipsAllCalls<kEntry>(state, thread))
        return;
    if (ReplacementsExist(state))
        RedirectPipelineStages(state, thread, pipeline, ProgramOverridesInForce(state, thread));
    Forward<kEntry>(*thread.table, handle, pipeline);
}

}  // namespace

void AddStateWrappers(WrapperTable& table)
{
    table.Set<Entry::glColorMask>(ColorMask);
    table.Set<Entry::glCullFace>(CullFace);
    table.Set<Entry::glDepthFunc>(DepthFunc);
    table.Set<Entry::glScissor>(Scissor);
    table.Set<Entry::glViewport>(Viewport);
    table.Set<Entry::glStencilFunc>(StencilFunc);
    table.Set<Entry::glStencilFuncSeparate>(StencilFuncSeparate);
    table.Set<Entry::glEnable>(SetCapability<Entry::glEnable, true>);
    table.Set<Entry::glDisable>(SetCapability<Entry::glDisable, false>);
    table.Set<Entry::glEnablei>(FilteredCapability<Entry::glEnablei, true>);
    table.Set<Entry::glDisablei>(FilteredCapability<Entry::glDisablei, false>);
    table.Set<Entry::glBindProgramPipeline>(BindProgramPipeline);
}

}  // namespace ZyvShim
