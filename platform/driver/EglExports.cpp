// The functions that the EGL library exports.
#include "platform/driver/ExportedFunction.h"

// Rows that are not EGL expand to a template instance that defines no function, so the whole entry
// table can be included here.
#define ZYV_ENTRY(id, name, family, skipValue) ZYV_EXPORT_FUNCTION_IF(name, ZyvDriver::IsEgl(ZyvDriver::Entry::name))
// Rows without a name have nothing to export.
#define ZYV_UNNAMED_ENTRY(...)
#include <ZyvProfiler/DriverEntries.def>

// EGL 1.5, which has no ids.
ZYV_EXPORT_FUNCTION(eglClientWaitSync)
ZYV_EXPORT_FUNCTION(eglCreateImage)
ZYV_EXPORT_FUNCTION(eglCreatePlatformPixmapSurface)
ZYV_EXPORT_FUNCTION(eglCreatePlatformWindowSurface)
ZYV_EXPORT_FUNCTION(eglCreateSync)
ZYV_EXPORT_FUNCTION(eglDestroyImage)
ZYV_EXPORT_FUNCTION(eglDestroySync)
ZYV_EXPORT_FUNCTION(eglGetPlatformDisplay)
ZYV_EXPORT_FUNCTION(eglGetSyncAttrib)
ZYV_EXPORT_FUNCTION(eglWaitSync)
