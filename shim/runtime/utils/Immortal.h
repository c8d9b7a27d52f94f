#pragma once

#include <utility>

namespace ZyvShim
{

// A static object that is never destroyed: the application's threads make GL calls while the process exits.
template <typename T>
union Immortal
{
    template <typename... Args>
    constexpr explicit Immortal(Args&&... args) : value(std::forward<Args>(args)...)
    {
    }
    constexpr ~Immortal() {}

    T value;
};

}  // namespace ZyvShim
