/*
 * Lets a test run whole snapshots against a scripted driver. StartSnapshot sends the request and
 * swaps once, upon which the start callback keeps the shim's file; a later swap ends the snapshot,
 * and the stop callback writes the prepared contents into that file. The file pointer doubles as
 * the sign that a capture is running, which decides whether stream records are kept.
 */
#pragma once

#include "shim/runtime/state/ProfilerShimState.h"
#include "shim/runtime/state/ShimLock.h"
#include "tests/shim/capture/CaptureSupport.h"
#include "tests/shim/support/ShimTest.h"

namespace ZyvTest
{

// The fake driver with a capture service and a window of 2 x 2 pixels.
class FakeCaptureTest : public ShimTest
{
protected:
    struct StreamRecord
    {
        uint32_t tokenId;
        std::vector<uint32_t> words;
    };

    FakeCaptureTest()
    {
        driver.On<Entry::kDrvStartCapture>([this](FILE* file, auto...) {
            captureFile = file;
            return 1;
        });
        // The contents are read only now, so a test may change them until the swap that ends the
        // snapshot. The exchange clears the pointer, which ends IsCapturing.
        driver.On<Entry::kDrvStopCapture>([this] {
            // Also shows that the file is still open.
            std::fwrite(captured.data(), 1, captured.size(), std::exchange(captureFile, nullptr));
        });
        driver.On<Entry::kDrvWriteStreamRecord>([this](uint32_t kind, uint32_t id, const void* record, uint32_t size) {
            EXPECT_EQ(kind, 4U);
            std::vector<uint32_t> words(size / sizeof(uint32_t));
            std::memcpy(words.data(), record, size);
            // Records outside a capture have their kind checked but are not kept.
            if (IsCapturing())
                records.push_back({id, words});
        });
        driver.Returns(Entry::eglGetCurrentSurface, ToWord(kWindow));
        SetWindowSize(2);
    }

    // The driver's bodies use this object's members.
    ~FakeCaptureTest() override { driver.Stop(); }

    // The window is square, and queries for other attributes succeed without touching the value.
    void SetWindowSize(EGLint size)
    {
        driver.On<Entry::eglQuerySurface>([size](EGLDisplay, EGLSurface, EGLint attribute, EGLint* value) {
            if (attribute == EGL_WIDTH || attribute == EGL_HEIGHT)
                *value = size;
            return EGL_TRUE;
        });
    }

    // Left to the test to call, so that it can adjust the driver before the application starts.
    void Connect(uint32_t level = 2)
    {
        StartApplication(level);
        ConnectHost();
    }

    void StartSnapshot(uint32_t delivery = kKeep)
    {
        RequestSnapshot(*host, IdOf(context), delivery);
        driver.Swap();
        // A failed assertion leaves only this helper, and the test itself goes on.
        ASSERT_EQ(host->Take(ZyvStream::kTokenSnapshotStarted).header.argument, IdOf(context));
    }

    bool IsCapturing() const { return captureFile != nullptr; }

    std::vector<std::vector<uint32_t>> RecordsOf(uint32_t tokenId) const
    {
        std::vector<std::vector<uint32_t>> found;
        for (const StreamRecord& record : records)
        {
            if (record.tokenId == tokenId)
                found.push_back(record.words);
        }
        return found;
    }

    const std::filesystem::path folder = device.MakeDirectory("/sdcard");
    std::string captured = "what the driver has captured";
    FILE* captureFile = nullptr;
    // Grows across snapshots in order of arrival, as nothing here empties it.
    std::vector<StreamRecord> records;
};

}  // namespace ZyvTest
