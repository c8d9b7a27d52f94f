#pragma once

#include "shim/runtime/overrides/ShaderStages.h"

namespace ZyvShim
{

// A new program with a shader attached for each source, compiled and not yet linked. It is deleted with its
// shaders unless it is kept.
class FreshProgram
{
public:
    FreshProgram(const ShaderSources& sources, bool separable);
    ~FreshProgram();
    FreshProgram(const FreshProgram&) = delete;
    FreshProgram& operator=(const FreshProgram&) = delete;

    GLuint Name() const { return m_program; }
    bool Compiled() const { return m_compiled; }

    // 0 for a stage without a shader.
    const PerStage<GLuint>& Shaders() const { return m_shaders; }

    // Hands the program to the caller. Its shaders will go when it does.
    GLuint Keep();

private:
    bool CompileStages(const ShaderSources& sources);

    GLuint m_program;
    PerStage<GLuint> m_shaders = {};
    bool m_compiled = false;
};

}  // namespace ZyvShim
