/*
 * Forces render state on GL while a shadow keeps the application's own values, so that they can be
 * put back. PrepareRenderOverrides notes which overrides are about to change and saves the state
 * before the first is forced; ApplyRenderOverrides then sets GL from the shadow and the applied
 * flags. Meanwhile FilterCapability records the application's enables and disables and decides
 * whether they reach GL. Prepare has to come before Apply, because SetRenderState touches only
 * what `forcedBy` names.
 */
#include "shim/runtime/overrides/RenderOverrides.h"

#include "shim/runtime/driver/GLState.h"
#include "shim/runtime/driver/SuspendedDriverStates.h"
#include "shim/runtime/overrides/RenderStateSaving.h"
#include "shim/runtime/state/ShimLock.h"

#include <algorithm>
#include <utility>

namespace ZyvShim
{

namespace
{

using enum Override;

// The overrides that SetRenderState carries out. One that is missing here would not be noticed by
// PrepareRenderOverrides, nor cleared by WithdrawRenderOverrides.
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

// A forced face turns culling on even if the application has it off, and outranks CullOff. With
// several forced, CullAll wins over CullBack, and that over CullFront. With no flags, both calls
// give the application's own state.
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

void SetStencilTest(const RenderStateShadow& shadow, const OverrideFlags& force)
{
    // GL_NEVER rejects fragments only while the test is enabled, so StencilNever switches the test
    // on and outranks StencilOff.
    SetEnabled(GL_STENCIL_TEST, force.Test(StencilNever) || (shadow.stencilEnabled && !force.Test(StencilOff)));
}

void SetStencilFunctions(const RenderStateShadow& shadow, const OverrideFlags& force)
{
    const bool never = force.Test(StencilNever);
    for (const auto& [face, own] : {std::pair(GL_FRONT, &shadow.stencilFront), std::pair(GL_BACK, &shadow.stencilBack)})
    {
        // Only the function is replaced. The call sets all three values, so the application's
        // reference and mask are passed along with it.
        CallDriver<Entry::glStencilFuncSeparate>(face, never ? GL_NEVER : own->function.Get(), own->reference.Get(),
                                                 own->mask.Get());
    }
}

void SetDepth(const RenderStateShadow& shadow, const OverrideFlags& force)
{
    const bool never = force.Test(DepthNever);
    // As with the stencil, DepthNever needs the test on, whatever the application or DepthOff
    // says.
    SetEnabled(GL_DEPTH_TEST, never || (shadow.depthEnabled && !force.Test(DepthOff)));
    CallDriver<Entry::glDepthFunc>(never ? GL_NEVER : shadow.depthFunction.Get());
}

// A single draw buffer agrees with itself, so a context that has only one does not get to the
// indexed calls. The callers read the first buffer, so there must be at least one.
template <typename Value>
bool AllDrawBuffersAgree(const RenderStateShadow& shadow, Value DrawBufferState::*value)
{
    const std::span<const DrawBufferState> buffers = shadow.DrawBuffers();
    return std::ranges::all_of(buffers,
                               [&](const DrawBufferState& buffer) { return buffer.*value == buffers[0].*value; });
}

void SetBlending(const RenderStateShadow& shadow, const OverrideFlags& force)
{
    const std::span<const DrawBufferState> buffers = shadow.DrawBuffers();
    // The call without an index sets blending for all draw buffers at once, which will do when
    // they agree or are all to be off.
    if (force.Test(BlendOff) || AllDrawBuffersAgree(shadow, &DrawBufferState::blendEnabled))
        return SetEnabled(GL_BLEND, buffers[0].blendEnabled && !force.Test(BlendOff));
    // The ids of the indexed enable and disable stand for these calls under every name, suffixed or not: so this is
    // the family of calls that the context has.
    for (GLuint index = 0; index < buffers.size(); ++index)
    {
        if (buffers[index].blendEnabled)
            CallDriver<Entry::glEnablei>(GL_BLEND, index);
        else
            CallDriver<Entry::glDisablei>(GL_BLEND, index);
    }
}

// glColorMaski has no id, so no wrapper sees it: only GL knows what it set. Until colour writes are forced off,
// GL has the application's masks. Afterwards, a mask that lets anything through has come from the application.
// Returns the draw buffers whose masks were taken.
uint32_t TakeColorMasksFromGL(RenderStateShadow& shadow)
{
    uint32_t taken = 0;
    // The shadow's mask stays as it is, and 0 says that nothing was taken.
    if (shadow.drawBufferCount == 1)
        return taken;

    GLuint index = 0;
    for (DrawBufferState& buffer : shadow.DrawBuffers())
    {
        const WriteMask mask = ReadColorMask(index);
        // While writes are forced off, an all-false mask is taken for the shim's own. Storing it
        // would lose the application's mask.
        if (!shadow.colorWritesOff || std::ranges::any_of(mask, [](GLboolean channel) { return channel != GL_FALSE; }))
        {
            buffer.colorMask = mask;
            // One bit for each draw buffer: taking the masks of 0 and 2 gives 1 + 4 = 5.
            taken |= 1U << index;
        }
        ++index;
    }
    return taken;
}

void SetColorMasks(RenderStateShadow& shadow, const OverrideFlags& force)
{
    // This must precede the change of colorWritesOff and the calls that set masks: the old flag
    // tells whether the masks in GL are the application's.
    TakeColorMasksFromGL(shadow);
    shadow.colorWritesOff = force.Test(NoColorWrites);

    const std::span<const DrawBufferState> buffers = shadow.DrawBuffers();
    const WriteMask mask = shadow.colorWritesOff ? WriteMask() : buffers[0].colorMask;
    if (shadow.colorWritesOff || AllDrawBuffersAgree(shadow, &DrawBufferState::colorMask))
        return CallDriver<Entry::glColorMask>(mask[0].Get(), mask[1].Get(), mask[2].Get(), mask[3].Get());
    for (GLuint index = 0; index < buffers.size(); ++index)
    {
        const WriteMask& own = buffers[index].colorMask;
        shadow.drawBufferFunctions.colorMaski(index, own[0], own[1], own[2], own[3]);
    }
}

// State that no override has touched is left alone: GL has the application's own, and the shadow may not.
void SetRenderState(RenderStateShadow& shadow, const OverrideFlags& force)
{
    const SuspendedDriverStates suspended;
    // `touched` holds what was forced before and what Prepare has added. If CullOff was forced and
    // DepthOff replaces it, both are in it: culling goes back to the application's state, depth
    // testing goes off, and `forcedBy` keeps just the flags now in force.
    const OverrideFlags touched = std::exchange(shadow.forcedBy, force);
    if (touched.TestAny({CullOff, CullAll, CullBack, CullFront}))
        SetCulling(shadow, force);
    if (touched.Test(TinyScissor))
        SetScissor(shadow, force);
    if (touched.Test(TinyViewport))
        SetBox<Entry::glViewport>(force.Test(TinyViewport) ? kTinyBox : shadow.viewport);
    if (touched.Test(BlendOff))
        SetBlending(shadow, force);
    if (touched.TestAny({StencilOff, StencilNever}))
        SetStencilTest(shadow, force);
    // DepthOff's stencil equivalent changes only the enable, so the functions are set again for
    // StencilNever alone.
    if (touched.Test(StencilNever))
        SetStencilFunctions(shadow, force);
    if (touched.TestAny({DepthOff, DepthNever}))
        SetDepth(shadow, force);
    if (touched.Test(NoColorWrites))
        SetColorMasks(shadow, force);
    if (touched.Test(MultisampleOff))
        SetEnabled(GL_MULTISAMPLE_EXT, shadow.multisampleEnabled && !force.Test(MultisampleOff));
    // When this turns false, GL has the application's state again, and the next
    // PrepareRenderOverrides saves it anew.
    shadow.forced = force.TestAny(kRenderStateBits);
}

}  // namespace

void PrepareRenderOverrides(ProfilerContextState& context)
{
    if (!context.appliedOverrides.Differs(context.requestedOverrides, kRenderStateBits))
        return;
    context.requestedOverrides.Set(ApplyPending);
    // Added to the bits already there, not put in their place, so that an override about to end is
    // still undone at the next apply.
    context.shadow.forcedBy.Add(context.requestedOverrides);

    // Now, not at the next draw: from here on the wrappers keep the application's calls from GL.
    if (!context.shadow.forced)
    {
        // Saved only while nothing is forced. Later on GL holds forced values, which would
        // overwrite the application's in the shadow.
        SaveRenderState(context.shadow);
        context.shadow.forced = true;
    }
}

// Changes no GL state itself. `forced` stays true, so the next ApplyRenderOverrides finds no
// render bits set and puts the application's state back. Other overrides keep their bits.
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
    // The pending mark is cleared on both sides, so that the two sets do not differ by it. What
    // gets forced comes from the applied flags, not from the request.
    context.appliedOverrides.Clear({ApplyPending});
    context.requestedOverrides.Clear({ApplyPending});
    if (context.shadow.forced)
        SetRenderState(context.shadow, context.appliedOverrides);
}

// Catches masks that the application has set by index while writes are off. If it opens draw
// buffer 2, that mask goes into the shadow, `taken` is 4, and only buffer 2 is shut again.
void KeepColorWritesOff(ProfilerContextState& context)
{
    RenderStateShadow& shadow = context.shadow;
    if (shadow.drawBufferCount == 1 || !shadow.colorWritesOff)
        return;
    const SuspendedDriverStates suspended;
    const uint32_t taken = TakeColorMasksFromGL(shadow);
    for (GLuint index = 0; index < shadow.drawBufferCount; ++index)
    {
        if ((taken & (1U << index)) != 0)
            shadow.drawBufferFunctions.colorMaski(index, GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    }
}

void RestoreRenderState(RenderStateShadow& shadow)
{
    // With no flags each setter falls back to the shadow, and `forcedBy` limits the work to what
    // was forced.
    SetRenderState(shadow, {});
}

// True when the call is to go on to GL. The shadow is updated either way: if the application
// disables GL_DEPTH_TEST under DepthNever, depthEnabled becomes false and the answer is false, so
// the test stays on in GL until the override ends.
bool FilterCapability(const ProfilerShimState& state, ProfilerContextState& context, GLenum capability, bool enable,
                      std::optional<GLuint> drawBuffer)
{
    RenderStateShadow& shadow = context.shadow;
    const auto record = [&](Relaxed<bool>& enabled, std::initializer_list<Override> forcedBy) {
        enabled = enable;
        return !context.appliedOverrides.TestAny(forcedBy);
    };
    if (drawBuffer)
    {
        // GL refuses any other capability, and an index past its draw buffers, and tells the application so.
        if (capability == GL_BLEND && *drawBuffer < shadow.drawBufferCount)
            return record(shadow.drawBuffers[*drawBuffer].blendEnabled, {BlendOff});
        // This capability is held back during a capture and is not recorded, so a call made then
        // is not repeated from the shadow.
        return capability != ZyvDriver::kPerfMonitorGlobalMode || !state.captureOn;
    }

    switch (capability)
    {
    case GL_CULL_FACE: return record(shadow.cullEnabled, {CullOff, CullAll, CullBack, CullFront});
    case GL_DEPTH_TEST: return record(shadow.depthEnabled, {DepthOff, DepthNever});
    case GL_STENCIL_TEST: return record(shadow.stencilEnabled, {StencilOff, StencilNever});
    case GL_BLEND:
        // Without an index the call applies to every draw buffer, so each one's shadow follows.
        for (DrawBufferState& buffer : shadow.DrawBuffers())
            buffer.blendEnabled = enable;
        return !context.appliedOverrides.Test(BlendOff);
    case GL_SCISSOR_TEST: return record(shadow.scissorEnabled, {TinyScissor});
    case GL_MULTISAMPLE_EXT: return record(shadow.multisampleEnabled, {MultisampleOff});
    case ZyvDriver::kPerfMonitorGlobalMode: return !state.captureOn;
    default: return true;
    }
}

}  // namespace ZyvShim
