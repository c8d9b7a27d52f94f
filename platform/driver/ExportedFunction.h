#pragma once

// Makes the Khronos headers declare their functions as exported.
#define EGLAPI __attribute__((visibility("default")))
#define GL_APICALL __attribute__((visibility("default")))

#include "platform/driver/Driver.h"

// Defines the exported function `name` if `wanted` holds. It hands on to what ZyvDriverFindFunction gives.
//
// The function is defined as the friend of a template, because that is the one way to take its parameters
// from the Khronos prototype instead of writing them out. Such a friend is emitted once its address is taken.
#define ZYV_EXPORT_FUNCTION_IF(name, wanted)                                                                  \
    template <typename, bool>                                                                                 \
    struct Exported_##name                                                                                    \
    {                                                                                                         \
    };                                                                                                        \
    template <typename Result, typename... Args>                                                              \
    struct Exported_##name<Result(Args...), true>                                                             \
    {                                                                                                         \
        friend Result name(Args... args)                                                                      \
        {                                                                                                     \
            static const auto function = reinterpret_cast<Result (*)(Args...)>(ZyvDriverFindFunction(#name)); \
            return function != nullptr ? function(args...) : Result();                                        \
        }                                                                                                     \
        [[gnu::used]] static constexpr Result (*kAddress)(Args...) = &::name;                                 \
    };                                                                                                        \
    template struct Exported_##name<decltype(name), wanted>;

#define ZYV_EXPORT_FUNCTION(name) ZYV_EXPORT_FUNCTION_IF(name, true)
