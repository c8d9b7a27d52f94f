#pragma once

#include "shim/runtime/driver/DriverEntryTable.h"

namespace ZyvShim
{

// While one of these exists, the driver does not take this thread's calls for the application's. They nest.
class SuspendedDriverStates
{
public:
    // With `suspend` false it does nothing.
    explicit SuspendedDriverStates(bool suspend = true)
        : m_stateA(suspend ? CallDriver<Entry::kDrvSuspendStateA>() : 0),
          m_stateB(suspend ? CallDriver<Entry::kDrvSuspendStateB>() : 0)
    {
        SetStates(0, 0);
    }

    ~SuspendedDriverStates() { SetStates(m_stateA, m_stateB); }

    SuspendedDriverStates(const SuspendedDriverStates&) = delete;
    SuspendedDriverStates& operator=(const SuspendedDriverStates&) = delete;

private:
    // A state that was 0 already belongs to whoever suspended it.
    void SetStates(uint32_t stateA, uint32_t stateB) const
    {
        if (m_stateA != 0)
            CallDriver<Entry::kDrvSetSuspendStateA>(stateA);
        if (m_stateB != 0)
            CallDriver<Entry::kDrvSetSuspendStateB>(stateB);
    }

    const uint32_t m_stateA;
    const uint32_t m_stateB;
};

}  // namespace ZyvShim
