#pragma once

#include <ZyvProfiler/DriverInterface.h>

namespace ZyvDriver::Workstation
{

// The system tells nothing of the code that it generates, so this is what GL itself reports.
struct ShaderSummary
{
    uint32_t size = sizeof(ShaderSummary);
    GLenum stage = GL_NONE;
    uint32_t sourceLength = 0;  // with its terminator
    uint32_t programAttributes = 0;
    uint32_t programUniforms = 0;
    uint32_t programUniformBlocks = 0;
};

// kDrvShaderInfo, which knows only the part kShaderInfoSummary. Returns the number of bytes written: 0 unless `program`
// is linked and the summary fits.
int32_t GetShaderInfo(GLuint program, GLuint shader, uint32_t part, uint32_t size, void* out);

}  // namespace ZyvDriver::Workstation
