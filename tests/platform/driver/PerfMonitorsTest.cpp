/*
 * Exercises the driver's counters through the calls of the AMD performance monitor extension. The
 * fixture generates one monitor for each test; a test selects counters, puts draws between begin
 * and end, and decodes the result into a map from counter to value. Decoding asks for the type of
 * each counter, since the type decides how many bytes its value takes. Counts are compared
 * exactly, while times are held to bounds.
 */
#include "platform/driver/Counters.h"
#include "protocol/ByteReader.h"
#include "tests/platform/driver/DriverFixture.h"

#include <chrono>
#include <map>

namespace ZyvTest
{
namespace
{

using namespace ZyvDriver::Workstation;
using testing::ElementsAre;
using testing::Pair;

class Monitors : public DriverFixture
{
protected:
    Monitors() { glGenPerfMonitorsAMD(1, &m_monitor); }

    // The list is taken by value because the extension's function wants a pointer to mutable
    // elements.
    void Select(GLboolean enable, std::vector<GLuint> counters) const
    {
        glSelectPerfMonitorCountersAMD(m_monitor, enable, kCounterGroup, static_cast<GLint>(counters.size()),
                                       counters.data());
    }

    // Offers room for one word. The value stays 0 if the call writes nothing, and a longer result
    // shows just its first word, which a test below relies on.
    GLuint Query(GLenum property) const
    {
        GLuint value = 0;
        glGetPerfMonitorCounterDataAMD(m_monitor, property, sizeof(value), &value, nullptr);
        return value;
    }

    // Reads 8 bytes for a 64-bit count and 4 for the others; a percentage is stored as a float. A
    // wrong width here would shift every record that follows.
    static double ReadValue(ZyvStream::ByteReader& reader, GLuint counter)
    {
        GLenum type = GL_NONE;
        glGetPerfMonitorCounterInfoAMD(kCounterGroup, counter, GL_COUNTER_TYPE_AMD, &type);
        if (type == GL_UNSIGNED_INT)
            return reader.Read<uint32_t>().value();
        if (type == GL_UNSIGNED_INT64_AMD)
            return static_cast<double>(reader.Read<uint64_t>().value());
        return reader.Read<float>().value();
    }

    // The result is a run of records, each made of the group, the counter and the value: 12 bytes
    // with a 32-bit value and 16 with a 64-bit one. The loop ends when no further group can be
    // read.
    std::map<GLuint, double> Results() const
    {
        const GLuint size = Query(GL_PERFMON_RESULT_SIZE_AMD);
        std::vector<GLuint> data(size / sizeof(GLuint));
        GLint written = 0;
        glGetPerfMonitorCounterDataAMD(m_monitor, GL_PERFMON_RESULT_AMD, static_cast<GLsizei>(size), data.data(),
                                       &written);

        std::map<GLuint, double> values;
        ZyvStream::ByteReader reader({reinterpret_cast<const uint8_t*>(data.data()), static_cast<size_t>(written)});
        while (reader.Read<GLuint>() == kCounterGroup)
        {
            const GLuint counter = reader.Read<GLuint>().value();
            values[counter] = ReadValue(reader, counter);
        }
        return values;
    }

    GLuint m_monitor = 0;
};

TEST_F(Monitors, ListOneCounterOfEachType)
{
    GLint groupCount = 0;
    GLuint group = 0;
    glGetPerfMonitorGroupsAMD(&groupCount, 1, &group);
    ASSERT_EQ(groupCount, 1);

    GLint count = 0;
    GLint maxActive = 0;
    // The first call passes no list and just asks for the counts; the second fills a vector of
    // that size.
    glGetPerfMonitorCountersAMD(group, &count, &maxActive, 0, nullptr);
    std::vector<GLuint> counters(count);
    glGetPerfMonitorCountersAMD(group, nullptr, nullptr, count, counters.data());
    std::vector<GLenum> types;
    // The address of the new element is used at once, before the next emplace_back may move the
    // vector's storage.
    for (const GLuint counter : counters)
        glGetPerfMonitorCounterInfoAMD(group, counter, GL_COUNTER_TYPE_AMD, &types.emplace_back());
    EXPECT_THAT(types, ElementsAre(GL_UNSIGNED_INT, GL_UNSIGNED_INT64_AMD, GL_FLOAT, GL_PERCENTAGE_AMD));
    EXPECT_EQ(maxActive, count);

    char cut[4] = {};
    GLsizei length = 0;
    glGetPerfMonitorCounterStringAMD(group, kCounterVertices, sizeof(cut), &length, cut);
    // Four bytes hold "Ver" and a terminating zero, and the reported length of 3 leaves the zero
    // out. Comparing length + 1 characters checks the terminator too.
    EXPECT_EQ(std::string(cut, length + 1), std::string("Ver", 4));
    glGetPerfMonitorGroupStringAMD(group, 0, &length, nullptr);
    EXPECT_EQ(length, std::ssize(std::string("Driver")));
}

TEST_F(Monitors, CountTheApplicationsDrawsWithinTheWindow)
{
    UseColorProgram(kRed);
    Select(GL_TRUE, {kCounterDraws, kCounterVertices, kCounterElapsed, kCounterBusy});
    // This draw comes before the window and another follows its end, so a counter that ignored
    // either edge would give too much.
    DrawCoveringTriangle();

    const auto start = std::chrono::steady_clock::now();
    glBeginPerfMonitorAMD(m_monitor);
    const GLubyte indices[6] = {};
    // A clear is no draw and must not be counted.
    ClearTo(kBlack);
    glDrawArrays(GL_TRIANGLES, 1, 3);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 3, 10);
    // An instanced draw counts its vertices once for each instance, here 3 times 100. The base
    // vertex of 7 adds nothing.
    glDrawElementsInstancedBaseVertex(GL_TRIANGLES, 3, GL_UNSIGNED_BYTE, indices, 100, 7);
    glDrawRangeElements(GL_TRIANGLES, 0, 1, 6, GL_UNSIGNED_BYTE, indices);
    // State B is zero during this draw, so it counts as the shim's own and is left out.
    WithStateZero<Entry::kDrvSetSuspendStateB>(DrawCoveringTriangle);
    EXPECT_EQ(Query(GL_PERFMON_RESULT_AVAILABLE_AMD), 0U);
    glEndPerfMonitorAMD(m_monitor);
    // Measured from before the begin to after the end, so it is an upper limit for the driver's
    // elapsed time, in microseconds.
    const std::chrono::duration<double, std::micro> outer = std::chrono::steady_clock::now() - start;
    DrawCoveringTriangle();

    const auto upTo = [](double limit) { return testing::AllOf(testing::Gt(0), testing::Le(limit)); };
    EXPECT_EQ(Query(GL_PERFMON_RESULT_AVAILABLE_AMD), 1U);
    EXPECT_THAT(Results(), ElementsAre(Pair(kCounterDraws, 4), Pair(kCounterVertices, 3 + 30 + 300 + 6),
                                       Pair(kCounterElapsed, upTo(outer.count())), Pair(kCounterBusy, upTo(100))));

    // Changing the selection discards the finished result, so none is available until the next
    // window ends. Just the vertices stay selected.
    Select(GL_FALSE, {kCounterDraws, kCounterElapsed, kCounterBusy});
    EXPECT_EQ(Query(GL_PERFMON_RESULT_AVAILABLE_AMD), 0U);
    glBeginPerfMonitorAMD(m_monitor);
    DrawCoveringTriangle();
    glEndPerfMonitorAMD(m_monitor);
    EXPECT_THAT(Results(), ElementsAre(Pair(kCounterVertices, 3)));
    EXPECT_EQ(Query(GL_PERFMON_RESULT_AMD), kCounterGroup) << "a short buffer gets what fits";
}

TEST_F(Monitors, MisuseRaisesGlErrors)
{
    glEndPerfMonitorAMD(m_monitor);
    EXPECT_EQ(glGetError(), GLenum{GL_INVALID_OPERATION});
    // The second begin is the misuse, as the monitor is already running. It keeps running through
    // the next checks and is then deleted in that state.
    glBeginPerfMonitorAMD(m_monitor);
    glBeginPerfMonitorAMD(m_monitor);
    EXPECT_EQ(glGetError(), GLenum{GL_INVALID_OPERATION});
    // The counter count is one past the last valid counter, the nearest value that must be
    // refused.
    Select(GL_TRUE, {kCounterCount});
    EXPECT_EQ(glGetError(), GLenum{GL_INVALID_VALUE});
    Query(GL_NONE);
    EXPECT_EQ(glGetError(), GLenum{GL_INVALID_ENUM});
    glDeletePerfMonitorsAMD(1, &m_monitor);
    // The name is gone by now, which gives an invalid value, where the first line of this test
    // gave an invalid operation for a monitor that was not running.
    glEndPerfMonitorAMD(m_monitor);
    EXPECT_EQ(glGetError(), GLenum{GL_INVALID_VALUE});
}

}  // namespace
}  // namespace ZyvTest
