/*
 * Plays the host's part in a snapshot: it sends the commands that start one, then gathers the
 * tokens that come back and checks them against each other. Device listings and this process's
 * open descriptors show what a snapshot has left there, and a planted file shows whether anything
 * wrote through or over it.
 */
#include "tests/shim/capture/CaptureSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace ZyvTest
{

using namespace ZyvStream;

void RequestSnapshot(TestHost& host, uint32_t contextId, uint32_t delivery)
{
    host.Send(kTokenSelectCaptureContext, contextId);
    host.Send(kTokenCaptureTarget, contextId, BytesOf(uint32_t{1}));
    host.Command(kTokenStartCapture, 0, BytesOf(StartCaptureCommand{.captureFrames = delivery}));
}

void RequestScreenshots(TestHost& host, bool wanted)
{
    host.Command(kTokenSnapshotContext, 0, BytesOf(SnapshotContextCommand{.screenshot = wanted}));
}

// The end is awaited first, so the chunks sent before it are there to be taken together. The
// beginning comes last because its size is checked against the sum of the chunks; an empty file
// has no chunks.
Transfer ReceiveTransfer(TestHost& host)
{
    Transfer transfer;
    transfer.id = host.Take(kTokenFileEnd).As<FileEnd>().transferId;
    for (const Token& token : host.TakeAll(kTokenFileChunk))
    {
        const auto chunk = token.As<FileChunk>();
        EXPECT_EQ(token.header.argument, static_cast<uint32_t>(getpid()));
        EXPECT_EQ(chunk.transferId, transfer.id);
        // A gap, a repeat or a wrong order fails here: for 65537 bytes the offsets are 0 and
        // 65536.
        EXPECT_EQ(chunk.offset, transfer.contents.size());
        EXPECT_EQ(chunk.length, token.payload.size() - sizeof(chunk));
        transfer.chunkLengths.push_back(chunk.length);
        transfer.contents.insert(transfer.contents.end(), token.payload.begin() + sizeof(chunk), token.payload.end());
    }
    const auto begin = host.Take(kTokenFileBegin).As<FileBegin>();
    EXPECT_EQ(begin.transferId, transfer.id);
    EXPECT_EQ(begin.fileSize, transfer.contents.size());
    return transfer;
}

std::vector<std::string> AnnouncedScreenshots(TestHost& host)
{
    std::vector<std::string> paths;
    for (const Token& token : host.TakeAll(kTokenScreenshotFile))
        paths.emplace_back(TextOf(token.As<ScreenshotFile>().path));
    return paths;
}

std::vector<OpenFile> OpenFiles(const DeviceRoot& device)
{
    std::vector<OpenFile> files;
    // The links under /proc hold resolved paths, so the prefix must be resolved too.
    const std::string root = std::filesystem::canonical(device.Path());
    for (const auto& descriptor : std::filesystem::directory_iterator("/proc/self/fd"))
    {
        // A descriptor may close between listing and reading; its path is then empty and matches
        // nothing.
        std::error_code closedMeanwhile;
        const std::filesystem::path file = std::filesystem::read_symlink(descriptor, closedMeanwhile);
        if (file.string().starts_with(root))
            files.push_back({std::stoi(descriptor.path().filename()), file});
    }
    return files;
}

// A file that has a name and is also open appears twice, so compare with empty rather than count.
std::vector<std::filesystem::path> Leftovers(const DeviceRoot& device)
{
    std::vector<std::filesystem::path> files = device.Files();
    for (const OpenFile& open : OpenFiles(device))
        files.push_back(open.path);
    return files;
}

std::string NameOf(uint32_t number, const char* suffix)
{
    std::ostringstream name;
    name << std::hex << number << suffix;
    return name.str();
}

uint32_t NumberOf(const std::filesystem::path& file)
{
    // Parsing stops at the suffix's dot: "1f.tmp" gives 31.
    return std::stoul(file.filename().string(), nullptr, 16);
}

namespace
{

// Unlike the 0666 of delivered files, so that a change of mode through a link shows.
constexpr auto kOwnerOnly = std::filesystem::perms{0600};

}  // namespace

Victim::Victim(std::filesystem::path path, std::string contents)
    : m_path(std::move(path)), m_contents(std::move(contents))
{
    std::ofstream(m_path) << m_contents;
    std::filesystem::permissions(m_path, kOwnerOnly);
}

void Victim::ExpectUnchanged() const
{
    // Comes first because the two checks below follow links.
    EXPECT_FALSE(std::filesystem::is_symlink(m_path)) << m_path;
    EXPECT_EQ(ReadText(m_path), m_contents) << m_path;
    EXPECT_EQ(std::filesystem::status(m_path).permissions(), kOwnerOnly) << m_path;
}

}  // namespace ZyvTest
