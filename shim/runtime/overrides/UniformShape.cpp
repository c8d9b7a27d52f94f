/*
 * Maps a GL uniform type to its shape and to the driver call that sets it, by a linear search of
 * one table. ShapeOfUniform and SetUniformValue share that search, so a type has a shape exactly
 * when it can be set. Samplers have no rows of their own and are looked up as GL_INT. Reading
 * needs no search, since the base type alone decides the getter.
 */
#include "shim/runtime/overrides/UniformShape.h"

#include "shim/runtime/driver/DriverEntryTable.h"

namespace ZyvShim
{

namespace
{

// The untyped pointer gives every row of the table the same function type. Nothing checks the
// cast, so Component has to be what entry E takes.
template <Entry E, typename Component>
void SetVector(GLint location, GLsizei count, const void* value)
{
    CallDriver<E>(location, count, static_cast<const Component*>(value));
}

template <Entry E>
void SetMatrix(GLint location, GLsizei count, const void* value)
{
    // Values are column-major, the order in which glGetUniformfv returns them, so a matrix read by
    // GetUniformElement can be passed on without rearranging.
    CallDriver<E>(location, count, GLboolean{GL_FALSE}, static_cast<const GLfloat*>(value));
}

struct UniformType
{
    GLenum type;
    UniformShape shape;
    void (*set)(GLint location, GLsizei count, const void* value);
};

// A shape gives rows before columns, whereas GL's names give columns first: GL_FLOAT_MAT2x3 has 2
// columns of 3 rows, hence {3, 2} and 6 words. Booleans keep GL_BOOL as their base type, so they
// do not compare equal to ints of the same size, but they are set through the int entries.
constexpr UniformType kUniformTypes[] = {
    {GL_FLOAT, {1, 1, GL_FLOAT}, SetVector<Entry::glUniform1fv, GLfloat>},
    {GL_FLOAT_VEC2, {2, 1, GL_FLOAT}, SetVector<Entry::glUniform2fv, GLfloat>},
    {GL_FLOAT_VEC3, {3, 1, GL_FLOAT}, SetVector<Entry::glUniform3fv, GLfloat>},
    {GL_FLOAT_VEC4, {4, 1, GL_FLOAT}, SetVector<Entry::glUniform4fv, GLfloat>},
    {GL_INT, {1, 1, GL_INT}, SetVector<Entry::glUniform1iv, GLint>},
    {GL_INT_VEC2, {2, 1, GL_INT}, SetVector<Entry::glUniform2iv, GLint>},
    {GL_INT_VEC3, {3, 1, GL_INT}, SetVector<Entry::glUniform3iv, GLint>},
    {GL_INT_VEC4, {4, 1, GL_INT}, SetVector<Entry::glUniform4iv, GLint>},
    {GL_UNSIGNED_INT, {1, 1, GL_UNSIGNED_INT}, SetVector<Entry::glUniform1uiv, GLuint>},
    {GL_UNSIGNED_INT_VEC2, {2, 1, GL_UNSIGNED_INT}, SetVector<Entry::glUniform2uiv, GLuint>},
    {GL_UNSIGNED_INT_VEC3, {3, 1, GL_UNSIGNED_INT}, SetVector<Entry::glUniform3uiv, GLuint>},
    {GL_UNSIGNED_INT_VEC4, {4, 1, GL_UNSIGNED_INT}, SetVector<Entry::glUniform4uiv, GLuint>},
    {GL_BOOL, {1, 1, GL_BOOL}, SetVector<Entry::glUniform1iv, GLint>},
    {GL_BOOL_VEC2, {2, 1, GL_BOOL}, SetVector<Entry::glUniform2iv, GLint>},
    {GL_BOOL_VEC3, {3, 1, GL_BOOL}, SetVector<Entry::glUniform3iv, GLint>},
    {GL_BOOL_VEC4, {4, 1, GL_BOOL}, SetVector<Entry::glUniform4iv, GLint>},
    {GL_FLOAT_MAT2, {2, 2, GL_FLOAT}, SetMatrix<Entry::glUniformMatrix2fv>},
    {GL_FLOAT_MAT2x3, {3, 2, GL_FLOAT}, SetMatrix<Entry::glUniformMatrix2x3fv>},
    {GL_FLOAT_MAT2x4, {4, 2, GL_FLOAT}, SetMatrix<Entry::glUniformMatrix2x4fv>},
    {GL_FLOAT_MAT3x2, {2, 3, GL_FLOAT}, SetMatrix<Entry::glUniformMatrix3x2fv>},
    {GL_FLOAT_MAT3, {3, 3, GL_FLOAT}, SetMatrix<Entry::glUniformMatrix3fv>},
    {GL_FLOAT_MAT3x4, {4, 3, GL_FLOAT}, SetMatrix<Entry::glUniformMatrix3x4fv>},
    {GL_FLOAT_MAT4x2, {2, 4, GL_FLOAT}, SetMatrix<Entry::glUniformMatrix4x2fv>},
    {GL_FLOAT_MAT4x3, {3, 4, GL_FLOAT}, SetMatrix<Entry::glUniformMatrix4x3fv>},
    {GL_FLOAT_MAT4, {4, 4, GL_FLOAT}, SetMatrix<Entry::glUniformMatrix4fv>},
};

// A type absent both here and from the table above has no shape, and setting it does nothing.
constexpr GLenum kSamplerTypes[] = {
    GL_SAMPLER_2D,
    GL_SAMPLER_3D,
    GL_SAMPLER_CUBE,
    GL_SAMPLER_2D_ARRAY,
    GL_SAMPLER_2D_MULTISAMPLE,
    GL_SAMPLER_2D_MULTISAMPLE_ARRAY,
    GL_SAMPLER_CUBE_MAP_ARRAY,
    GL_SAMPLER_BUFFER,
    GL_INT_SAMPLER_2D,
    GL_INT_SAMPLER_3D,
    GL_INT_SAMPLER_CUBE,
    GL_INT_SAMPLER_2D_ARRAY,
    GL_INT_SAMPLER_2D_MULTISAMPLE,
    GL_INT_SAMPLER_2D_MULTISAMPLE_ARRAY,
    GL_INT_SAMPLER_CUBE_MAP_ARRAY,
    GL_INT_SAMPLER_BUFFER,
    GL_UNSIGNED_INT_SAMPLER_2D,
    GL_UNSIGNED_INT_SAMPLER_3D,
    GL_UNSIGNED_INT_SAMPLER_CUBE,
    GL_UNSIGNED_INT_SAMPLER_2D_ARRAY,
    GL_UNSIGNED_INT_SAMPLER_2D_MULTISAMPLE,
    GL_UNSIGNED_INT_SAMPLER_2D_MULTISAMPLE_ARRAY,
    GL_UNSIGNED_INT_SAMPLER_CUBE_MAP_ARRAY,
    GL_UNSIGNED_INT_SAMPLER_BUFFER,
    GL_SAMPLER_2D_SHADOW,
    GL_SAMPLER_2D_ARRAY_SHADOW,
    GL_SAMPLER_CUBE_SHADOW,
    GL_SAMPLER_CUBE_MAP_ARRAY_SHADOW,
    GL_SAMPLER_EXTERNAL_OES,
    GL_SAMPLER_EXTERNAL_2D_Y2Y_EXT,
};

const UniformType* FindUniformType(GLenum type)
{
    // A sampler's value is the number of a texture unit, which GL takes as one int.
    // GL_SAMPLER_CUBE thus finds the GL_INT row, with shape {1, 1, GL_INT} and glUniform1iv.
    const GLenum valueType = std::ranges::count(kSamplerTypes, type) != 0 ? GL_INT : type;
    const UniformType* const found = std::ranges::find(kUniformTypes, valueType, &UniformType::type);
    return found != std::end(kUniformTypes) ? found : nullptr;
}

}  // namespace

std::optional<UniformShape> ShapeOfUniform(GLenum type)
{
    const UniformType* const found = FindUniformType(type);
    return found != nullptr ? std::optional(found->shape) : std::nullopt;
}

void SetUniformValue(GLenum type, GLint location, GLsizei count, const void* value)
{
    if (const UniformType* const found = FindUniformType(type))
        found->set(location, count, value);
}

// GL writes the whole element, so `out` needs room for shape.Words() values of four bytes: 9 of
// them, or 36 bytes, for a GL_FLOAT_MAT3.
void GetUniformElement(const UniformShape& shape, GLuint program, GLint location, void* out)
{
    // The last branch serves GL_INT and GL_BOOL alike. Booleans come back as ints, which is also
    // how the table sets them.
    if (shape.baseType == GL_FLOAT)
        CallDriver<Entry::glGetUniformfv>(program, location, static_cast<GLfloat*>(out));
    else if (shape.baseType == GL_UNSIGNED_INT)
        CallDriver<Entry::glGetUniformuiv>(program, location, static_cast<GLuint*>(out));
    else
        CallDriver<Entry::glGetUniformiv>(program, location, static_cast<GLint*>(out));
}

}  // namespace ZyvShim
