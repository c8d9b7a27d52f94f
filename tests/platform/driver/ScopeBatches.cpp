/*
 * Passes a scope stream to the host's trace processor as one complete capture and returns what it
 * decoded for the stream's context. A second function reduces such a batch to one number for each
 * pass, so that tests can compare where frames begin.
 */
#include "tests/platform/driver/ScopeBatches.h"

#include "host/scope/CaptureHeader.h"
#include "host/scope/GLESTraceProcessor.h"

#include <gtest/gtest.h>

#include <cstring>

namespace ZyvTest
{

using namespace ZyvStream;

ScopeBatch ProcessScopeStream(Bytes stream)
{
    GPUScopeAPIBufferHeader header;
    // The start of the stream doubles as the start of the buffer header, and its first word must
    // equal the size of the whole stream.
    std::memcpy(header.blockStart, stream.data(), sizeof(header.blockStart));
    EXPECT_EQ(header.blockStart[0], stream.size());

    // The two leading headers are left as zeros; the buffer header and the stream are appended
    // behind them.
    std::vector<uint8_t> capture(sizeof(CaptureHeader) + sizeof(ZYVSTREAMHeader));
    for (const Bytes part : {BytesOf(header), stream})
        std::copy(part.begin(), part.end(), std::back_inserter(capture));
    KVR::TraceData data;
    EXPECT_TRUE(
        GLESTraceProcessor(nullptr, "", {}).ProcessTrace({}, kGpuScopeApiWyx, capture.data(), capture.size(), data));
    return data[header.context];
}

std::vector<uint32_t> FrameMarkers(const ScopeBatch& batch)
{
    std::vector<uint32_t> markers;
    for (const KVR::TraceSurface& surface : batch.surfaces)
    {
        const auto& data = surface.dataPackets;
        // A pass begins a frame if it has exactly two packets, a timestamp and then a user marker.
        // The processor must have noted one frame marker for such a pass and none for another.
        const bool begins = data.size() == 2 && data[0].marker == WyxGpuScopeMarkerTimeStampIB1 &&
                            data[1].marker == WyxGpuScopeMarkerUser;
        EXPECT_EQ(surface.frameMarkers.size(), begins ? 1U : 0U);
        markers.push_back(begins ? data[1].payload[0] : 0);
    }
    return markers;
}

}  // namespace ZyvTest
