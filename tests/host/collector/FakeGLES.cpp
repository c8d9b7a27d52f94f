/*
 * Gives a renderer name only while a context created by the fake EGL is current.
 */
#include "tests/host/collector/FakeGL.h"

#define GL_APICALL ZYV_EXPORT
#include <GLES2/gl2.h>

using ZyvTest::FakeGL;

const GLubyte* glGetString(GLenum name)
{
    const bool answers = name == GL_RENDERER && FakeGL().currentContext == &FakeGL();
    return answers ? reinterpret_cast<const GLubyte*>("Fake GPU") : nullptr;
}
