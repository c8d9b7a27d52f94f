// Programs and shaders for the fake driver.
#pragma once

#include "tests/shim/support/FakeDriver.h"

namespace ZyvTest
{

// A source with a '!' does not compile, and one with a '?' does not link. A program has one attribute, one
// feedback varying, one uniform block and one uniform: an array whose location is the program's own name times
// kLocationStride. The lowest free name is always the next to be given out.
class FakePrograms
{
public:
    static constexpr GLint kLocationStride = 10;
    static constexpr GLint kArraySize = 3;

    explicit FakePrograms(FakeDriver& driver);

    // A linked program of the application.
    GLuint Create();

    GLuint Bound() const;
    size_t ProgramCount() const { return m_programs.size(); }
    size_t ShaderCount() const { return m_shaders.size(); }

    // How many calls GL would have answered with an error.
    size_t Errors() const { return m_errors; }

private:
    struct Program
    {
        std::string sources;
        bool linked = false;
        bool deleted = false;  // and still bound somewhere
    };

    void AddShaders();
    void AddLifetime();
    void AddQueries();
    GLuint FreeName() const;
    void RemoveDeleted();
    Program& Find(GLuint name);
    GLint Value(GLuint name, GLenum what);

    FakeDriver& m_driver;
    std::map<GLuint, Program> m_programs;
    std::map<GLuint, std::string> m_shaders;
    std::map<ZyvDriver::ContextHandle, GLuint> m_bound;
    Program m_noProgram;
    size_t m_errors = 0;
};

}  // namespace ZyvTest
