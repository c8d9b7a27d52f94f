#include "shim/runtime/utils/LogTag.h"

#include "platform/android/Properties.h"

#include <dlfcn.h>

#include <cstdio>

namespace ZyvShim
{

namespace
{

bool HoldsValueOf(std::string_view path, const char* property)
{
    char value[ZyvPlatform::kPropertyValueSize];
    return property_get(property, value, "") > 0 && path.find(value) != std::string_view::npos;
}

}  // namespace

bool GetLibraryPath(char* destination, size_t size)
{
    Dl_info info;
    if (dladdr(reinterpret_cast<void*>(&GetLibraryPath), &info) == 0 || info.dli_fname == nullptr)
        return false;
    std::snprintf(destination, size, "%s", info.dli_fname);
    return true;
}

const char* LogTagFor(std::string_view libraryPath)
{
    constexpr const char* kSystemDriverTag = "VelmarGLES-0";
    if (libraryPath.starts_with("/vendor/lib"))
        return kSystemDriverTag;
    if (libraryPath.starts_with("/vendor/app"))
        return "VelmarGLES-3";
    if (HoldsValueOf(libraryPath, "ro.gfx.driver.0"))
        return "VelmarGLES-1";
    if (HoldsValueOf(libraryPath, "ro.gfx.driver.1"))
        return "VelmarGLES-2";
    return kSystemDriverTag;
}

}  // namespace ZyvShim
