// For tests that stand in for the shim.
#pragma once

#include "platform/driver/Driver.h"
#include "tests/support/gl/GlSupport.h"

#include <gmock/gmock.h>

namespace ZyvTest
{

using ZyvDriver::ContextHandle;
using ZyvDriver::Entry;

// The driver's own function, as the shim would fetch it.
template <Entry E>
ZyvDriver::Prototype<E>* Own()
{
    return reinterpret_cast<ZyvDriver::Prototype<E>*>(ZyvDriverGetEntry(IdOf(E)));
}

template <Entry E>
void Install(ZyvDriver::Prototype<E>* wrapper)
{
    ZyvDriverSetEntry(IdOf(E), reinterpret_cast<ProfilerProc>(wrapper));
}

// Calls a GLES function as the shim does on its own behalf.
template <Entry E, typename... Args>
auto CallOwn(Args... args)
{
    return Own<E>()(Own<Entry::kDrvGetContext>()(), args...);
}

template <Entry SetState, typename Action>
void WithStateZero(const Action& action)
{
    Own<SetState>()(0);
    action();
    Own<SetState>()(1);
}

class DriverFixture : public testing::Test
{
protected:
    static constexpr Size kSize{64, 48};

    ~DriverFixture() override
    {
        for (const uint32_t variant : {ZyvDriver::kSecondaryVariant, ZyvDriver::kPrimaryVariant})
        {
            Own<Entry::kDrvSelectVariant>()(variant);
            for (const ZyvDriver::EntryInfo& row : ZyvDriver::kEntries)
                ZyvDriverSetEntry(IdOf(row.entry), ZyvDriverGetEntry(IdOf(row.entry)));
        }
        EXPECT_EQ(glGetError(), GLenum{GL_NO_ERROR});
    }

    HeadlessDisplay m_display;
    HeadlessContext m_context{m_display, kSize};
};

}  // namespace ZyvTest
