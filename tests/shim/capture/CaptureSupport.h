// The host's part in a snapshot, and what a snapshot may not leave behind.
#pragma once

#include "protocol/FrameKind.h"
#include "tests/shim/support/TestHost.h"
#include "tests/support/Environment.h"

namespace ZyvTest
{

// What becomes of the file.
inline constexpr uint32_t kKeep = ZyvStream::kKeepSnapshotFile;
inline constexpr uint32_t kStream = 0;

// The snapshot starts at the context's next frame end.
void RequestSnapshot(TestHost& host, uint32_t contextId, uint32_t delivery);

void RequestScreenshots(TestHost& host, bool wanted = true);

// A command that changes the delimiters, which a host may send while a snapshot by flushes and the host's mask runs.
struct DelimiterSwitch
{
    const char* what;
    ZyvStream::TokenId token;
    uint32_t value;
};
inline constexpr DelimiterSwitch kDelimiterSwitches[] = {
    {"another mask", ZyvStream::kTokenSetFrameDelimiters, ZyvStream::kFrameKindSwapBuffers},
    {"the automatic choice", ZyvStream::kTokenSetAutoDelimiter, 1},
};

struct Transfer
{
    uint32_t id = 0;
    std::vector<uint32_t> chunkLengths;
    std::vector<uint8_t> contents;
};

// Waits for the end of a transfer, and checks that its tokens fit together.
Transfer ReceiveTransfer(TestHost& host);

// The paths of every screenshot that the shim has announced so far: empty for one that could not be made.
std::vector<std::string> AnnouncedScreenshots(TestHost& host);

struct OpenFile
{
    int descriptor = -1;
    std::filesystem::path path;
};

// The files that this process has open on the device, with or without a name.
std::vector<OpenFile> OpenFiles(const DeviceRoot& device);

// The device's files, and those that this process still has open there, with or without a name.
std::vector<std::filesystem::path> Leftovers(const DeviceRoot& device);

// The name of the shim's file with this number.
std::string NameOf(uint32_t number, const char* suffix);

// The number that the name of the shim's file begins with.
uint32_t NumberOf(const std::filesystem::path& file);

// A file of somebody else's, which the shim must leave as it is.
class Victim
{
public:
    Victim(std::filesystem::path path, std::string contents);

    const std::filesystem::path& Path() const { return m_path; }

    void ExpectUnchanged() const;

private:
    std::filesystem::path m_path;
    std::string m_contents;
};

}  // namespace ZyvTest
