#include "tests/shim/overrides/FakePrograms.h"

#include <algorithm>

namespace ZyvTest
{

namespace
{

constexpr char kText[] = "word[0]";  // every name and every log

// Fills all the room that the caller claims to have, so that a sanitizer sees a false claim.
void GiveText(GLuint, GLsizei room, GLsizei*, GLchar* out)
{
    std::strncpy(out, kText, room);
}

void Describe(GLuint program, GLuint, GLsizei room, GLsizei* length, GLint* size, GLenum* type, GLchar* name)
{
    *size = FakePrograms::kArraySize;
    *type = GL_FLOAT_VEC4;
    GiveText(program, room, length, name);
}

bool Contains(const std::string& text, char mark)
{
    return text.find(mark) != std::string::npos;
}

}  // namespace

FakePrograms::FakePrograms(FakeDriver& driver) : m_driver(driver)
{
    AddShaders();
    AddLifetime();
    AddQueries();
}

GLuint FakePrograms::Create()
{
    const GLuint program = m_driver.Call<Entry::glCreateProgram>();
    m_driver.Call<Entry::glLinkProgram>(program);
    return program;
}

GLuint FakePrograms::Bound() const
{
    const auto found = m_bound.find(FakeDriver::CurrentHandle());
    return found != m_bound.end() ? found->second : 0;
}

void FakePrograms::AddShaders()
{
    m_driver.On<Entry::glCreateShader>([this](GLenum) { return m_shaders.emplace(FreeName(), "").first->first; });
    m_driver.On<Entry::glDeleteShader>([this](GLuint shader) { m_errors += 1 - m_shaders.erase(shader); });
    m_driver.On<Entry::glShaderSource>([this](GLuint shader, GLsizei, const GLchar* const* text, const GLint* length) {
        m_shaders.at(shader).assign(*text, *length);
    });
    m_driver.On<Entry::glGetShaderiv>([this](GLuint shader, GLenum what, GLint* value) {
        *value = what == GL_INFO_LOG_LENGTH ? sizeof(kText) : !Contains(m_shaders.at(shader), '!');
    });
    m_driver.On<Entry::glGetShaderInfoLog>(GiveText);
    m_driver.On<Entry::glAttachShader>(
        [this](GLuint program, GLuint shader) { Find(program).sources += m_shaders.at(shader); });
}

void FakePrograms::AddLifetime()
{
    m_driver.On<Entry::glCreateProgram>([this] { return m_programs.emplace(FreeName(), Program()).first->first; });
    m_driver.On<Entry::glLinkProgram>([this](GLuint name) {
        Program& program = Find(name);
        program.linked = !Contains(program.sources, '?');
    });
    m_driver.On<Entry::glDeleteProgram>([this](GLuint name) {
        Find(name).deleted = true;
        RemoveDeleted();
    });
    m_driver.On<Entry::glUseProgram>([this](GLuint name) {
        if (name == 0 || Find(name).linked)
            m_bound[FakeDriver::CurrentHandle()] = name;
        RemoveDeleted();
    });
}

void FakePrograms::AddQueries()
{
    m_driver.On<Entry::glIsProgram>([this](GLuint name) { return m_programs.contains(name); });
    m_driver.On<Entry::glGetIntegerv>(
        [this](GLenum what, GLint* value) { *value = what == GL_CURRENT_PROGRAM ? Bound() : 0; });
    m_driver.On<Entry::glGetProgramiv>([this](GLuint name, GLenum what, GLint* value) { *value = Value(name, what); });
    m_driver.On<Entry::glGetProgramInfoLog>(GiveText);
    m_driver.On<Entry::glGetActiveAttrib>(Describe);
    m_driver.On<Entry::glGetActiveUniform>(Describe);
    m_driver.On<Entry::glGetTransformFeedbackVarying>(Describe);
    m_driver.On<Entry::glGetUniformIndices>([](GLuint, GLsizei, const GLchar* const*, GLuint* index) { *index = 0; });
    m_driver.On<Entry::glGetActiveUniformsiv>([](GLuint, GLsizei, const GLuint*, GLenum what, GLint* value) {
        *value = what == GL_UNIFORM_TYPE ? GL_FLOAT_VEC4 : kArraySize;
    });
    m_driver.On<Entry::glGetUniformLocation>([](GLuint program, const GLchar* name) {
        return program * kLocationStride + std::atoi(std::strchr(name, '[') + 1);
    });
    m_driver.On<Entry::glGetUniformfv>([](GLuint, GLint, GLfloat* value) { std::fill_n(value, 4, 1.0F); });
}

GLuint FakePrograms::FreeName() const
{
    GLuint name = 1;
    while (m_programs.contains(name) || m_shaders.contains(name))
        ++name;
    return name;
}

void FakePrograms::RemoveDeleted()
{
    std::erase_if(m_programs, [this](const auto& program) {
        const auto binds = [&](const auto& binding) { return binding.second == program.first; };
        return program.second.deleted && std::ranges::none_of(m_bound, binds);
    });
}

FakePrograms::Program& FakePrograms::Find(GLuint name)
{
    if (const auto found = m_programs.find(name); found != m_programs.end())
        return found->second;
    ++m_errors;
    return m_noProgram = {};
}

GLint FakePrograms::Value(GLuint name, GLenum what)
{
    const Program& program = Find(name);
    switch (what)
    {
    case GL_LINK_STATUS: return program.linked;
    case GL_DELETE_STATUS: return program.deleted;
    case GL_PROGRAM_SEPARABLE: return GL_FALSE;
    case GL_ACTIVE_ATTRIBUTES:
    case GL_ACTIVE_UNIFORMS:
    case GL_ACTIVE_UNIFORM_BLOCKS:
    case GL_TRANSFORM_FEEDBACK_VARYINGS: return 1;
    default: return sizeof(kText);
    }
}

}  // namespace ZyvTest
