// The name under which programs reach a kernel device: registered in the platform device namespace, it turns
// each open, device control, read and write into the request the device's dispatch code expects.
#pragma once

#include "driver/kern/Device.h"
#include "platform/Device.h"

#include <memory>
#include <mutex>
#include <vector>

namespace kern {

class SymbolicLink final : public plat::Device {
public:
    explicit SymbolicLink(std::shared_ptr<kern::Device> target) : target_(std::move(target)) {}

    bool exclusive() const override { return target_->Exclusive(); }
    std::uint32_t open() override;
    void close() override;
    plat::IoResult control(std::uint32_t code, std::span<const std::byte> in, std::span<std::byte> out) override;
    plat::IoResult read(std::span<std::byte> out) override;
    plat::IoResult write(std::span<const std::byte> in) override;

private:
    bool AnyOpen();

    std::shared_ptr<kern::Device> target_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<Handle>> handles_;   // one per open of the name (one at most when exclusive)
};

}  // namespace kern
