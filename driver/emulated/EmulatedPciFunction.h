// The emulated card on the bus: four memory windows, the third one the card's register file, the others plain
// memory. A window can be made missing (the start then fails), and a failing card fails every access.
#pragma once

#include "driver/emulated/EmulatedCard.h"
#include "driver/kern/PciFunction.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace emu {

class EmulatedPciFunction final : public kern::PciFunction {
public:
    static constexpr std::array<std::size_t, 4> kWindowLengths{128, 128, 64, 256};

    // identity: the name the card's cross-process lock is keyed by; empty gives one unique to this object.
    explicit EmulatedPciFunction(std::shared_ptr<EmulatedCard> card, std::string identity = {});

    std::unique_ptr<kern::Window> MapBar(int bar, kern::Status& status) override;
    std::string Identity() const override { return identity_; }

    EmulatedCard& Card() { return *card_; }
    void SetWindowMissing(int bar, bool missing);
    int LiveMappings(int bar) const;   // windows of that register mapped now
    int MapCount(int bar) const;       // times that register was mapped

private:
    struct Shared {
        std::array<std::atomic<int>, 4> live{};
        std::array<std::atomic<int>, 4> maps{};
        std::mutex memoryMutex;
        std::array<std::vector<std::uint32_t>, 4> memory;   // plain windows keep their contents across mappings
    };
    class MemoryWindow;
    class RegisterWindow;

    std::shared_ptr<EmulatedCard> card_;
    std::string identity_;
    std::shared_ptr<Shared> shared_;
    std::array<std::atomic<bool>, 4> missing_{};
};

}  // namespace emu
