#include "shim/runtime/overrides/RenderOverrides.h"

#include "shim/runtime/driver/GLState.h"
#include "shim/runtime/driver/SuspendedDriverStates.h"
#include "shim/runtime/overrides/RenderStateSaving.h"
#include "shim/runtime/state/ShimLock.h"

#include <utility>

namespace ZyvShim
{

namespace
{

using enum Override;

constexpr std::initializer_list<Override> kRenderStateBits = {
    CullOff,      CullAll,  CullBack,   CullFront,     TinyScissor,  BlendOff,       StencilOff,
    StencilNever, DepthOff, DepthNever, NoColorWrites, TinyViewport, MultisampleOff,
};

constexpr Box kTinyBox = {0, 0, 1, 1};

template <Entry E>
void SetBox(const Box& box)
{
    CallDriver<E>(box[0].Get(), box[1].Get(), box[2].Get(), box[3].Get());
}

void SetCulling(const RenderStateShadow& shadow, const OverrideFlags& force)
{
    SetEnabled(GL_CULL_FACE,
               force.TestAny({CullAll, CullBack, CullFront}) || (shadow.cullEnabled && !force.Test(CullOff)));

    GLenum mode = shadow.cullMode;
    if (force.Test(CullAll))
        mode = GL_FRONT_AND_BACK;
    else if (force.Test(CullBack))
        mode = GL_BACK;
    else if (force.Test(CullFront))
        mode = GL_FRONT;
    CallDriver<Entry::glCullFace>(mode);
}

void SetScissor(const RenderStateShadow& shadow, const OverrideFlags& force)
{
    SetEnabled(GL_SCISSOR_TEST, force.Test(TinyScissor) || shadow.scissorEnabled);
    SetBox<Entry::glScissor>(force.Test(TinyScissor) ? kTinyBox : shadow.scissorBox);
}

// No wrapper records glViewport, so GL is asked: any viewport but the forced one is the application's.
void SetViewport(RenderStateShadow& shadow, const OverrideFlags& force)
{
    const bool forceNow = force.Test(TinyViewport);
    if (!forceNow && !shadow.viewportForced)
        return;

    const Box current = GetBox(GL_VIEWPORT);
    if (!shadow.viewportForced || current != kTinyBox)
        shadow.viewport = current;
    SetBox<Entry::glViewport>(forceNow ? kTinyBox : shadow.viewport);
    shadow.viewportForced = forceNow;
}

void SetStencilTest(const RenderStateShadow& shadow, const OverrideFlags& force)
{
    SetEnabled(GL_STENCIL_TEST, force.Test(StencilNever) || (shadow.stencilEnabled && !force.Test(StencilOff)));
}

void SetStencilFunctions(const RenderStateShadow& shadow, const OverrideFlags& force)
{
    const bool never = force.Test(StencilNever);
    for (const auto& [face, own] : {std::pair(GL_FRONT, &shadow.stencilFront), std::pair(GL_BACK, &shadow.stencilBack)})
    {
        CallDriver<Entry::glStencilFuncSeparate>(face, never ? GL_NEVER : own->function.Get(), own->reference.Get(),
                                                 own->mask.Get());
    }
}

void SetDepth(const RenderStateShadow& shadow, const OverrideFlags& force)
{
    const bool never = force.Test(DepthNever);
    SetEnabled(GL_DEPTH_TEST, never || (shadow.depthEnabled && !force.Test(DepthOff)));
    CallDriver<Entry::glDepthFunc>(never ? GL_NEVER : shadow.depthFunction.Get());
}

void SetColorMask(const RenderStateShadow& shadow, const OverrideFlags& force)
{
    const auto mask = force.Test(NoColorWrites) ? decltype(shadow.colorMask)() : shadow.colorMask;
    CallDriver<Entry::glColorMask>(mask[0].Get(), mask[1].Get(), mask[2].Get(), mask[3].Get());
}

// State that no override has touched is left alone, because the shadow cannot hold all of it: GL has a blend
// switch and a colour mask for each draw buffer, and reports a stencil reference cut to the bound framebuffer.
void SetRenderState(RenderStateShadow& shadow, const OverrideFlags& force)
{
    const SuspendedDriverStates suspended;
    const OverrideFlags touched = std::exchange(shadow.forcedBy, force);
    if (touched.TestAny({CullOff, CullAll, CullBack, CullFront}))
        SetCulling(shadow, force);
    if (touched.Test(TinyScissor))
        SetScissor(shadow, force);
    SetViewport(shadow, force);
    if (touched.Test(BlendOff))
        SetEnabled(GL_BLEND, shadow.blendEnabled && !force.Test(BlendOff));
    if (touched.TestAny({StencilOff, StencilNever}))
        SetStencilTest(shadow, force);
    if (touched.Test(StencilNever))
        SetStencilFunctions(shadow, force);
    if (touched.TestAny({DepthOff, DepthNever}))
        SetDepth(shadow, force);
    if (touched.Test(NoColorWrites))
        SetColorMask(shadow, force);
    if (touched.Test(MultisampleOff))
        SetEnabled(GL_MULTISAMPLE_EXT, shadow.multisampleEnabled && !force.Test(MultisampleOff));
    shadow.forced = force.TestAny(kRenderStateBits);
}

}  // namespace

void PrepareRenderOverrides(ProfilerContextState& context)
{
    if (!context.appliedOverrides.Differs(context.requestedOverrides, kRenderStateBits))
        return;
    context.requestedOverrides.Set(ApplyPending);
    context.shadow.forcedBy.Add(context.requestedOverrides);

    // Now, not at the next draw: from here on the wrappers keep the application's calls from GL.
    if (!context.shadow.forced)
    {
        SaveRenderState(context.shadow);
        context.shadow.forced = true;
    }
}

void WithdrawRenderOverrides(ProfilerContextState& context)
{
    if (!context.shadow.forced)
        return;
    for (OverrideFlags* const flags : {&context.requestedOverrides, &context.appliedOverrides})
    {
        flags->Set(ApplyPending);
        flags->Clear(kRenderStateBits);
    }
}

void ApplyRenderOverrides(ProfilerContextState& context)
{
    const ShimLock lock;
    context.appliedOverrides.Clear({ApplyPending});
    context.requestedOverrides.Clear({ApplyPending});
    if (context.shadow.forced)
        SetRenderState(context.shadow, context.appliedOverrides);
}

void RestoreRenderState(RenderStateShadow& shadow)
{
    SetRenderState(shadow, {});
}

bool FilterCapability(const ProfilerShimState& state, ProfilerContextState& context, GLenum capability, bool enable)
{
    RenderStateShadow& shadow = context.shadow;
    const auto record = [&](Relaxed<bool>& enabled, std::initializer_list<Override> forcedBy) {
        enabled = enable;
        return !context.appliedOverrides.TestAny(forcedBy);
    };
    switch (capability)
    {
    case GL_CULL_FACE: return record(shadow.cullEnabled, {CullOff, CullAll});
    case GL_DEPTH_TEST: return record(shadow.depthEnabled, {DepthOff, DepthNever});
    case GL_STENCIL_TEST: return record(shadow.stencilEnabled, {StencilOff, StencilNever});
    case GL_BLEND: return record(shadow.blendEnabled, {BlendOff});
    case GL_SCISSOR_TEST: return record(shadow.scissorEnabled, {TinyScissor});
    case GL_MULTISAMPLE_EXT: return record(shadow.multisampleEnabled, {MultisampleOff});
    case ZyvDriver::kPerfMonitorGlobalMode: return !state.captureOn;
    default: return true;
    }
}

}  // namespace ZyvShim
