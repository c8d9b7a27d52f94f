// The names of a stream's values, for dumps and messages. A value that has none gives "Invalid " and the number.
#pragma once

#include <cstdint>
#include <string>

std::string WyxGpuScopeStageName(uint32_t value);
std::string WyxGpuScopeEventName(uint32_t value);
std::string WyxGpuScopeDrawtypeName(uint32_t value);
std::string WyxGpuScopeMarkerName(uint32_t value);
std::string WyxRenderModeName(uint32_t value);

std::string ZyvglGpuScopeStageName(uint32_t value);
std::string ZyvglGpuScopeEventName(uint32_t value);
std::string ZyvglGpuScopeDrawtypeName(uint32_t value);
std::string ZyvglGpuScopeMarkerName(uint32_t value);
std::string ZyvglRenderModeName(uint32_t value);
