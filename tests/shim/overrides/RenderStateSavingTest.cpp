// Reading the application's render state, on the fake driver, which fails what GL seldom does.
#include "tests/shim/support/ShimTest.h"

namespace ZyvTest
{
namespace
{

using namespace ZyvStream;

// GL as far as errors go: each is kept until it is read, and reaches the application's debug callback at once
// while debug output is on, as the application has it.
class ShimOutOfMemory : public ShimTest
{
protected:
    void SetUp() override
    {
        driver.On<Entry::glRenderbufferStorage>([this](GLenum, GLenum, GLsizei, GLsizei) { Raise(GL_OUT_OF_MEMORY); });
        driver.On<Entry::glGetError>([this] { return std::exchange(m_error, GL_NO_ERROR); });
        driver.On<Entry::glIsEnabled>(
            [this](GLenum capability) { return capability == GL_DEBUG_OUTPUT && m_debugOutput ? GL_TRUE : GL_FALSE; });
        driver.On<Entry::glEnable>([this](GLenum capability) { m_debugOutput |= capability == GL_DEBUG_OUTPUT; });
        driver.On<Entry::glDisable>([this](GLenum capability) { m_debugOutput &= capability != GL_DEBUG_OUTPUT; });
    }

    void Raise(GLenum error)
    {
        messages += m_debugOutput ? 1 : 0;
        if (m_error == GL_NO_ERROR)
            m_error = error;
    }

    int messages = 0;

private:
    GLenum m_error = GL_NO_ERROR;
    bool m_debugOutput = true;
};

// The driver answers every query with 0: the surface has no stencil bits, so the shim makes a framebuffer with a
// stencil buffer of its own to read the references.
TEST_F(ShimOutOfMemory, WhenTheStencilReadCannotMakeItsFramebufferTheApplicationHearsNothing)
{
    StartApplication(3);
    ConnectHost();
    host->Switch(kTokenForceStencilNever, IdOf(context));
    driver.Swap();
    ASSERT_EQ(driver.Count(Entry::glRenderbufferStorage), 1U);

    EXPECT_EQ(driver.Call<Entry::glGetError>(), GLenum{GL_NO_ERROR});
    EXPECT_EQ(messages, 0);
    EXPECT_EQ(driver.Call<Entry::glIsEnabled>(GL_DEBUG_OUTPUT), GL_TRUE);
}

}  // namespace
}  // namespace ZyvTest
