#pragma once

#include <ZyvProfiler/DriverInterface.h>

#include <optional>

namespace ZyvShim
{

// What one element of a uniform consists of. Every component is four bytes.
struct UniformShape
{
    uint32_t components;  // the rows of a matrix
    uint32_t columns;
    GLenum baseType;  // GL_FLOAT, GL_INT, GL_UNSIGNED_INT or GL_BOOL

    size_t Words() const { return size_t{components} * columns; }
    bool operator==(const UniformShape&) const = default;
};

// Nothing for a type that no setter accepts, such as an image or an atomic counter. A sampler is one int.
std::optional<UniformShape> ShapeOfUniform(GLenum type);

// Sets `count` elements in the bound program; nothing for a type without a shape.
void SetUniformValue(GLenum type, GLint location, GLsizei count, const void* value);

// Reads one element.
void GetUniformElement(const UniformShape& shape, GLuint program, GLint location, void* out);

}  // namespace ZyvShim
