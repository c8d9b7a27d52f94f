#pragma once

// Marks what the library exports. Everything else is hidden.
#define ZYV_EXPORT __attribute__((visibility("default")))
