/*
 * Maps a card's memory window into a range and checks 32-bit offsets against its length.
 */
#include "driver/kern/MemoryRange.h"

namespace kern {

Status MemoryRange::Initialize(PciFunction& function, int bar)
{
    window_.reset();
    Status status = kStatusSuccess;
    window_ = function.MapBar(bar, status);
    // A null window with a success status still has to be reported as a failure.
    if (!window_) return IsSuccess(status) ? kStatusInsufficientResources : status;
    return kStatusSuccess;
}

bool MemoryRange::Contains32(std::uint64_t byteOffset) const
{
    return window_ && byteOffset % 4 == 0 && byteOffset + 4 <= window_->Length();
}

}  // namespace kern
