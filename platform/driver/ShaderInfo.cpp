/*
 * Fills a fixed-size summary of a shader and its linked program from GL queries, and copies it out
 * only after every check has passed.
 */
#include "platform/driver/ShaderInfo.h"

#include "platform/driver/System.h"

#include <cstring>

namespace ZyvDriver::Workstation
{

int32_t GetShaderInfo(GLuint program, GLuint shader, uint32_t part, uint32_t size, void* out)
{
    if (part != kShaderInfoSummary || out == nullptr || size < sizeof(ShaderSummary))
        return 0;
    // The names are tested first because glGetProgramiv and glGetShaderiv raise a GL error for an
    // unknown name, which the application could then find in its context.
    if (CallSystem<Entry::glIsShader>(shader) == GL_FALSE || CallSystem<Entry::glIsProgram>(program) == GL_FALSE ||
        QuerySystem<Entry::glGetProgramiv>(program, GL_LINK_STATUS) == GL_FALSE)
        return 0;

    // The size member is not named, so it keeps its default, the size of the struct.
    const ShaderSummary summary{
        .stage = QuerySystem<Entry::glGetShaderiv>(shader, GL_SHADER_TYPE),
        .sourceLength = QuerySystem<Entry::glGetShaderiv>(shader, GL_SHADER_SOURCE_LENGTH),
        .programAttributes = QuerySystem<Entry::glGetProgramiv>(program, GL_ACTIVE_ATTRIBUTES),
        .programUniforms = QuerySystem<Entry::glGetProgramiv>(program, GL_ACTIVE_UNIFORMS),
        .programUniformBlocks = QuerySystem<Entry::glGetProgramiv>(program, GL_ACTIVE_UNIFORM_BLOCKS),
    };
    // Copying bytes asks no alignment of the caller's buffer.
    std::memcpy(out, &summary, sizeof(summary));
    return sizeof(summary);
}

}  // namespace ZyvDriver::Workstation
