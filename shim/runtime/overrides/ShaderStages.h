// The six shader stages of which a program can consist.
#pragma once

#include "protocol/Records.h"

#include <ZyvProfiler/DriverInterface.h>

#include <array>
#include <string_view>

namespace ZyvShim
{

struct ShaderStage
{
    GLenum type;
    GLbitfield pipelineBit;
    uint32_t ZyvStream::CompileCheckReply::*blockLength;
};

template <typename T>
using PerStage = std::array<T, ZyvStream::kShaderStageCount>;

// In the order of the wire.
inline constexpr PerStage<ShaderStage> kShaderStages = {{
    {GL_VERTEX_SHADER, GL_VERTEX_SHADER_BIT, &ZyvStream::CompileCheckReply::vertexLength},
    {GL_FRAGMENT_SHADER, GL_FRAGMENT_SHADER_BIT, &ZyvStream::CompileCheckReply::fragmentLength},
    {GL_COMPUTE_SHADER, GL_COMPUTE_SHADER_BIT, &ZyvStream::CompileCheckReply::computeLength},
    {GL_GEOMETRY_SHADER, GL_GEOMETRY_SHADER_BIT, &ZyvStream::CompileCheckReply::geometryLength},
    {GL_TESS_CONTROL_SHADER, GL_TESS_CONTROL_SHADER_BIT, &ZyvStream::CompileCheckReply::tessControlLength},
    {GL_TESS_EVALUATION_SHADER, GL_TESS_EVALUATION_SHADER_BIT, &ZyvStream::CompileCheckReply::tessEvaluationLength},
}};

// Empty for a stage that the program does not have.
using ShaderSources = PerStage<std::string_view>;

}  // namespace ZyvShim
