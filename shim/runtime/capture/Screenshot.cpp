#include "shim/runtime/capture/Screenshot.h"

#include "protocol/Endpoints.h"
#include "shim/runtime/capture/FileHandOver.h"
#include "shim/runtime/capture/Snapshot.h"
#include "shim/runtime/capture/SurfacePixels.h"
#include "shim/runtime/driver/GLStateGuards.h"
#include "shim/runtime/frames/FrameStatistics.h"
#include "shim/runtime/state/ShimLock.h"

#include <ZyvProfiler/OsUtils.h>

#include <span>

namespace ZyvShim
{

using namespace ZyvStream;

namespace
{

struct [[gnu::packed]] BitmapInfoHeader
{
    uint32_t size = sizeof(BitmapInfoHeader);
    int32_t width = 0;
    int32_t height = 0;  // positive: the bottom row comes first
    uint16_t planes = 1;
    uint16_t bitsPerPixel = 32;
    uint32_t unused[6] = {};  // compression, image size, resolutions and palette
};

// The pixels follow, each as blue, green, red and alpha.
struct [[gnu::packed]] BitmapHeader
{
    char magic[2] = {'B', 'M'};
    uint32_t fileSize = 0;
    uint32_t reserved = 0;
    uint32_t pixelOffset = sizeof(BitmapHeader);
    BitmapInfoHeader info;
};
static_assert(HasWireSize<BitmapHeader>(54));

// The file's size has to fit its field.
constexpr uint64_t kMostPixels = (UINT32_MAX - sizeof(BitmapHeader)) / sizeof(Pixel);

struct Picture
{
    GLint width = 0;
    GLint height = 0;
    HeapBlock storage;

    uint64_t PixelCount() const { return static_cast<uint64_t>(width) * static_cast<uint64_t>(height); }
    std::span<Pixel> Pixels() const { return {storage.As<Pixel>(), static_cast<size_t>(PixelCount())}; }
};

std::optional<Picture> TakePicture()
{
    const UnnoticedGLCalls unnoticed;
    const DrawSurface surface = DescribeDrawSurface();
    Picture picture = {surface.width, surface.height, {}};
    if (!surface.HasArea() || picture.PixelCount() > kMostPixels ||
        !picture.storage.Reserve(picture.PixelCount() * sizeof(Pixel)) ||
        !ReadSurfacePixels(surface, picture.Pixels().data()))
        return std::nullopt;
    return picture;
}

// A write that fails marks the stream.
void WriteBitmap(Picture picture, FILE* stream)
{
    const std::span<Pixel> pixels = picture.Pixels();
    for (Pixel& pixel : pixels)
        std::swap(pixel.channels[0], pixel.channels[2]);

    const BitmapHeader header = {.fileSize = static_cast<uint32_t>(sizeof(header) + pixels.size_bytes()),
                                 .info = {.width = picture.width, .height = picture.height}};
    std::fwrite(&header, sizeof(header), 1, stream);
    std::fwrite(pixels.data(), sizeof(Pixel), pixels.size(), stream);
}

// False when there is no file to show for it, and nothing has been sent.
bool SaveScreenshot()
{
    std::optional<Picture> picture = TakePicture();
    if (!picture)
        return false;

    CaptureFile file;
    if (file.Stream() == nullptr)
        return false;
    WriteBitmap(std::move(*picture), file.Stream());
    return HandOver<ScreenshotFile>(file, kScreenshotSuffix, kTokenScreenshotFile, VexoOsUtils::GetProcessID(),
                                    Unannounced::Removed);
}

}  // namespace

// A host that wants screenshots hears of each one, so that it need not wait for one that cannot come.
void CaptureScreenshot(const ProfilerShimState& state)
{
    if (state.snapshotContextRequest.screenshot != 0 && !SaveScreenshot())
        SendToken(kTokenScreenshotFile, VexoOsUtils::GetProcessID(), BytesOf(ScreenshotFile{}));
}

void CaptureScreenshotIfDue(ProfilerShimState& state, ProfilerThreadState& thread, FrameKind kind)
{
    const ShimLock lock;
    const ProfilerContextState* const context = FindCurrentContextState(state, thread);
    if (context != nullptr && context->capturing && !context->captureEndPending && LeadsCapture(state, *context) &&
        IsFrameEnd(state, thread, kind))
        CaptureScreenshot(state);
}

}  // namespace ZyvShim
