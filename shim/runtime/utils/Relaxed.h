#pragma once

#include <atomic>

namespace ZyvShim
{

// A word that is read without the lock of its writers. It costs what a plain word costs, and orders nothing:
// it must not be what publishes other data.
template <typename T>
class Relaxed
{
public:
    constexpr Relaxed(T value = T()) : m_value(value) {}
    Relaxed(const Relaxed& other) : m_value(other.Get()) {}

    Relaxed& operator=(const Relaxed& other) { return *this = other.Get(); }
    Relaxed& operator=(T value)
    {
        m_value.store(value, std::memory_order_relaxed);
        return *this;
    }

    T Get() const { return m_value.load(std::memory_order_relaxed); }
    operator T() const { return Get(); }

    // A load and a store: for counters that one thread at a time advances.
    Relaxed& operator++() { return *this = Get() + 1; }

private:
    std::atomic<T> m_value;
};

}  // namespace ZyvShim
