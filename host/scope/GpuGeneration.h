#pragma once

#include <cstdint>
#include <string_view>

// 1 to 5 for a renderer string that is exactly "Velmar (TM) " and a known model number; otherwise 0.
uint32_t GpuGenerationFromRenderer(std::string_view renderer);
