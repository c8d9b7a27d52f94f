// Handing a finished capture file over to the host.
#pragma once

#include "shim/runtime/state/CaptureFile.h"
#include "shim/runtime/transport/TokenSender.h"

namespace ZyvShim
{

// What becomes of a finished file whose announcement cannot be sent.
enum class Unannounced
{
    Removed,
    Kept,  // on the device, for a host to fetch later
};

// Closes the file, gives it its final name, and sends that name to the host in an `Announcement`. From then on
// the file is the host's to remove; one that is to be kept is left on the device even when no host learns of it.
// False when the file could not be finished or named: nothing has been sent, and the caller owes the host a word.
template <typename Announcement>
[[nodiscard]] bool HandOver(CaptureFile& file, const char* suffix, ZyvStream::TokenId token, uint32_t argument,
                            Unannounced unannounced)
{
    if (!file.CloseAndRename(suffix))
        return false;
    Announcement announcement;
    ZyvStream::SetText(announcement.path, file.Path());
    if (SendToken(token, argument, ZyvStream::BytesOf(announcement)) == SendResult::Sent ||
        unannounced == Unannounced::Kept)
        file.GiveAway();
    return true;
}

}  // namespace ZyvShim
