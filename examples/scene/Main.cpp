// A program to profile. It uses nothing but EGL and GLES.
#include "examples/headless/Pixels.h"
#include "examples/scene/Options.h"
#include "examples/scene/Scene.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <iostream>
#include <sstream>
#include <string_view>
#include <thread>

namespace ZyvExample
{

namespace
{

constexpr int kExitUsage = 2;

// Set by the signal handler and looked at before each frame, so a signal lets the current frame
// finish and the summary still gets printed.
std::atomic<bool> isInterrupted = false;

void RequireNoGlError()
{
    const GLenum error = glGetError();
    if (error == GL_NO_ERROR)
        return;
    std::ostringstream message;
    // The code is printed in hexadecimal, as the GL headers write it: GL_INVALID_OPERATION reads
    // 0x502.
    message << "GL error 0x" << std::hex << error;
    throw std::runtime_error(message.str());
}

// Returns the number of frames rendered.
uint64_t Render(const Options& options, const HeadlessContext& context, const Scene& scene)
{
    const std::chrono::nanoseconds second = std::chrono::seconds(1);
    // 60 frames a second give 16,666,666 ns. Zero is kept away from the division and gives an
    // empty period, with which the sleep below returns at once.
    const auto period = options.framesPerSecond != 0 ? second / options.framesPerSecond : std::chrono::nanoseconds();
    uint64_t frame = 0;
    // The counter goes up only after a whole frame, so at the end it equals the number of frames
    // drawn.
    for (; !isInterrupted && (options.frames == 0 || frame < options.frames); ++frame)
    {
        const auto start = std::chrono::steady_clock::now();
        scene.Draw(frame);
        context.Swap();
        RequireNoGlError();
        // The deadline runs from the start of the frame, so drawing time is part of the period:
        // after 5 ms of work at 60 frames a second, about 11.7 ms remain. A late frame is not made
        // up for, because the next one takes a new start time.
        std::this_thread::sleep_until(start + period);
    }
    return frame;
}

size_t Checksum(const std::vector<Pixel>& pixels)
{
    // Hashes the raw bytes, so any padding in Pixel would count too. The standard promises equal
    // hashes for equal bytes only within one run; comparing separate runs relies on the library's
    // hash being the same in both.
    return std::hash<std::string_view>()({reinterpret_cast<const char*>(pixels.data()), pixels.size() * sizeof(Pixel)});
}

std::ostream& operator<<(std::ostream& out, Size size)
{
    return out << size.width << 'x' << size.height;
}

void Run(const Options& options)
{
    // The order matters: the scene's constructor already makes GL calls and needs the context,
    // which in turn needs the display. They are destroyed in the reverse order.
    const HeadlessDisplay display;
    const HeadlessContext context(display, options.size);
    const Scene scene(options.size);
    RequireNoGlError();
    std::cout << "Rendering on " << glGetString(GL_RENDERER) << std::endl;

    const uint64_t frames = Render(options, context, scene);
    const size_t checksum = Checksum(ReadPixels(options.size));
    // Checked before printing, so that a failed read ends in an error and not in a checksum.
    RequireNoGlError();
    // std::hex stays in force on the stream, so it comes after the decimal counts.
    std::cout << "Rendered " << frames << " frames, each an offscreen pass (" << scene.OffscreenSize() << ", 1 clear, "
              << Scene::kOffscreenDraws << " draws) and a main pass (" << options.size << ", 1 clear, "
              << Scene::kMainDraws << " draws)\nChecksum " << std::hex << checksum << std::endl;
}

}  // namespace

}  // namespace ZyvExample

int main(int argc, char** argv)
{
    using namespace ZyvExample;
    const std::optional<Options> options = ParseOptions({argv + 1, argv + argc});
    if (!options || options->help)
    {
        (options ? std::cout : std::cerr) << kUsage;
        // Requested help is a success on standard output; bad arguments print the same text to
        // standard error and return 2.
        return options ? EXIT_SUCCESS : kExitUsage;
    }

    for (const int signal : {SIGINT, SIGTERM})
        std::signal(signal, [](int) { isInterrupted = true; });
    // Catching here also unwinds Run, so its destructors run before the program exits with the
    // message.
    try
    {
        Run(*options);
        return EXIT_SUCCESS;
    }
    catch (const std::exception& error)
    {
        std::cerr << "zyv_scene: " << error.what() << '\n';
        return EXIT_FAILURE;
    }
}
