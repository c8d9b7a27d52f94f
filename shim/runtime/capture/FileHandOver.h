// Handing a finished capture file over to the host.
#pragma once

#include "shim/runtime/state/CaptureFile.h"
#include "shim/runtime/transport/TokenSender.h"

namespace ZyvShim
{

// Closes the file, gives it its final name, and sends that name to the host in an `Announcement`. From then on
// the file is the host's to remove.
template <typename Announcement>
void HandOver(CaptureFile& file, const char* suffix, ZyvStream::TokenId token, uint32_t argument)
{
    if (!file.CloseAndRename(suffix))
        return;
    Announcement announcement;
    ZyvStream::SetText(announcement.path, file.Path());
    if (SendToken(token, argument, ZyvStream::BytesOf(announcement)) == SendResult::Sent)
        file.GiveAway();
}

}  // namespace ZyvShim
