#pragma once

// Marks what the library exports. Everything else is hidden.
#define ZYV_EXPORT __attribute__((visibility("default")))

// Keeps a private member of an exported class from being exported with it.
#define ZYV_HIDDEN __attribute__((visibility("hidden")))
