/*
 * Gives the fake driver working performance monitors and scope buffers by installing handlers for
 * their functions. The monitor handlers share one map of selected counters: selecting fills it,
 * and reading builds the results from it with fixed values. The scope handlers finish each buffer
 * at once and give the same contents for all of them. Both functions only install handlers, so the
 * driver must outlive the calls but no other object has to be kept.
 */
#include "tests/shim/support/FakeServices.h"

#include <memory>
#include <numeric>

namespace ZyvTest
{

namespace
{

// Indexed by counter id minus kU32Counter, so the order has to match FakeCounter and the values in
// ResultsOf.
constexpr GLenum kCounterTypes[] = {GL_UNSIGNED_INT, GL_UNSIGNED_INT64_AMD, GL_FLOAT, GL_PERCENTAGE_AMD, GL_SHORT};

// Lays out each counter as group, id and value, in ascending order of id. A 64-bit value takes two
// words, low half first: counter 11 gives 3, 11, 0x55667788, 0x11223344.
std::vector<GLuint> ResultsOf(const std::set<GLuint>& counters)
{
    const Word values[] = {kU32Value, kU64Value, ToWord(kFloatValue), ToWord(kPercentageValue), 0};
    std::vector<GLuint> words;
    for (const GLuint counter : counters)
    {
        const Word value = values[counter - kU32Counter];
        words.insert(words.end(), {kCounterGroup, counter, static_cast<GLuint>(value)});
        if (counter == kU64Counter)
            words.push_back(static_cast<GLuint>(value >> 32));
    }
    return words;
}

void AddCounterCatalogue(FakeDriver& driver)
{
    driver.On<Entry::glGetPerfMonitorGroupsAMD>([](GLint* count, GLsizei room, GLuint* ids) {
        if (count != nullptr)
            *count = 1;
        if (room > 0)
            ids[0] = kCounterGroup;
    });
    driver.On<Entry::glGetPerfMonitorCountersAMD>(
        [](GLuint, GLint* count, GLint* maxActive, GLsizei room, GLuint* ids) {
            *count = std::size(kCounterTypes);
            *maxActive = kMaxActiveCounters;
            // Fills as many ids as the caller has room for, counting from 10, so room for all five
            // gives 10 to 14.
            std::iota(ids, ids + room, GLuint{kU32Counter});
        });
    driver.On<Entry::glGetPerfMonitorCounterInfoAMD>([](GLuint, GLuint counter, GLenum, void* type) {
        *static_cast<GLenum*>(type) = kCounterTypes[counter - kU32Counter];
    });
}

}  // namespace

void AddFakeMonitors(FakeDriver& driver, size_t missingBytes)
{
    AddCounterCatalogue(driver);
    // Shared ownership keeps the selection alive after this function returns and lets the copied
    // handlers see the same map.
    const auto selected = std::make_shared<std::map<GLuint, std::set<GLuint>>>();

    driver.On<Entry::glGenPerfMonitorsAMD>([last = 0U](GLsizei, GLuint* monitor) mutable { *monitor = ++last; });
    driver.On<Entry::glDeletePerfMonitorsAMD>([=](GLsizei, GLuint* monitor) { selected->erase(*monitor); });
    driver.On<Entry::glSelectPerfMonitorCountersAMD>(
        [=](GLuint monitor, GLboolean on, GLuint, GLint count, GLuint* ids) {
            for (const GLuint counter : std::span(ids, count))
            {
                if (on == GL_TRUE)
                    (*selected)[monitor].insert(counter);
                else
                    (*selected)[monitor].erase(counter);
            }
        });
    driver.On<Entry::glGetPerfMonitorCounterDataAMD>(
        [=](GLuint monitor, GLenum name, GLsizei, GLuint* out, GLint* written) {
            const std::vector<GLuint> results = ResultsOf((*selected)[monitor]);
            // The counters 10 and 11 give 3 + 4 words, or 28 bytes; with 4 missing bytes, 24 are
            // reported and copied. The cut must not exceed the full size.
            const size_t size = results.size() * sizeof(GLuint) - missingBytes;
            if (name != GL_PERFMON_RESULT_AMD)
            {
                *out = name == GL_PERFMON_RESULT_SIZE_AMD ? size : GL_TRUE;
                return;
            }
            std::memcpy(out, results.data(), size);
            *written = static_cast<GLint>(size);
        });
}

void AddFakeScope(FakeDriver& driver, const std::vector<uint32_t>& contents)
{
    driver.On<Entry::kDrvScopeAllocBuffers>([next = 1U](uint32_t count, uint32_t* ids) mutable {
        // Ids go on across calls: a request for 3 gives 1, 2, 3 and the next starts at 4.
        std::iota(ids, ids + count, std::exchange(next, next + count));
        return 0;
    });
    driver.On<Entry::kDrvScopeBufferStatus>([](uint32_t, uint32_t* finished) {
        *finished = 1;
        return 0;
    });
    driver.On<Entry::kDrvScopeBufferSize>([=](uint32_t, uint32_t* size) {
        *size = contents.size() * sizeof(uint32_t);
        return 0;
    });
    driver.On<Entry::kDrvScopeReadBuffer>([=](uint32_t, uint32_t size, void* destination, uint32_t* copied) {
        // The handler holds its own copy of the contents, and reading does not use them up. The
        // size asked for must not exceed what the size query reported.
        std::memcpy(destination, contents.data(), size);
        *copied = size;
        return 0;
    });
}

}  // namespace ZyvTest
