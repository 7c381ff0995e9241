// One memory window of a started device: empty until mapped, empty again after Invalidate.
#pragma once

#include "driver/kern/PciFunction.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace kern {

class MemoryRange {
public:
    Status Initialize(PciFunction& function, int bar);   // maps the register's window (unmapping any previous one)
    void Invalidate() { window_.reset(); }
    bool IsValid() const { return window_ != nullptr; }
    std::size_t Count() const { return window_ ? window_->Length() : 0; }
    // True when offset .. offset + 3 lies inside the window and offset is a multiple of 4.
    bool Contains32(std::uint64_t byteOffset) const;
    bool Read32(std::size_t byteOffset, std::uint32_t& value) { return window_ && window_->Read32(byteOffset, value); }
    bool Write32(std::size_t byteOffset, std::uint32_t value) { return window_ && window_->Write32(byteOffset, value); }

private:
    std::unique_ptr<Window> window_;
};

}  // namespace kern
