/*
 * Maps the emulated card's four windows: window 2 forwards accesses to the card's registers, the
 * others read and write vectors of 32-bit words. Windows hold shared ownership of both the card
 * and the Shared block, so one may outlive the function object and still count itself out. Each
 * access first asks the card whether it is failing and reports false if so.
 */
#include "driver/emulated/EmulatedPciFunction.h"

#include <stdexcept>
#include <unistd.h>

namespace emu {

class EmulatedPciFunction::MemoryWindow final : public kern::Window {
public:
    MemoryWindow(std::shared_ptr<Shared> shared, std::shared_ptr<EmulatedCard> card, int bar)
        : shared_(std::move(shared)), card_(std::move(card)), bar_(bar)
    {
        // The live count follows the window's lifetime: up here, down in the destructor.
        ++shared_->live[bar_];
    }
    ~MemoryWindow() override { --shared_->live[bar_]; }

    std::size_t Length() const override { return kWindowLengths[bar_]; }
    bool Read32(std::size_t byteOffset, std::uint32_t& value) override
    {
        // A failed read leaves value untouched.
        if (card_->Failing()) return false;
        std::lock_guard lock(shared_->memoryMutex);
        // The offset is cut down to a whole word, and at() throws past the end: a 128-byte window
        // has 32 words, so offset 124 is the last word and 128 throws.
        value = shared_->memory[bar_].at(byteOffset / 4);
        return true;
    }
    bool Write32(std::size_t byteOffset, std::uint32_t value) override
    {
        if (card_->Failing()) return false;
        std::lock_guard lock(shared_->memoryMutex);
        shared_->memory[bar_].at(byteOffset / 4) = value;
        return true;
    }

private:
    std::shared_ptr<Shared> shared_;
    std::shared_ptr<EmulatedCard> card_;
    int bar_;
};

class EmulatedPciFunction::RegisterWindow final : public kern::Window {
public:
    RegisterWindow(std::shared_ptr<Shared> shared, std::shared_ptr<EmulatedCard> card, int bar)
        : shared_(std::move(shared)), card_(std::move(card)), bar_(bar)
    {
        ++shared_->live[bar_];
    }
    ~RegisterWindow() override { --shared_->live[bar_]; }

    std::size_t Length() const override { return kWindowLengths[bar_]; }
    bool Read32(std::size_t byteOffset, std::uint32_t& value) override
    {
        if (card_->Failing()) return false;
        // No lock is taken here because the card guards itself. It also does the division by 4, so
        // the byte offset goes through as it is: 44 reaches register 11.
        value = card_->Read32(static_cast<std::uint32_t>(byteOffset));
        return true;
    }
    bool Write32(std::size_t byteOffset, std::uint32_t value) override
    {
        if (card_->Failing()) return false;
        card_->Write32(static_cast<std::uint32_t>(byteOffset), value);
        return true;
    }

private:
    std::shared_ptr<Shared> shared_;
    std::shared_ptr<EmulatedCard> card_;
    int bar_;
};

EmulatedPciFunction::EmulatedPciFunction(std::shared_ptr<EmulatedCard> card, std::string identity)
    : card_(std::move(card)), identity_(std::move(identity)), shared_(std::make_shared<Shared>())
{
    // The parameter has been moved from by now, so the member is the one to test.
    if (!card_) throw std::invalid_argument("EmulatedPciFunction needs a card");
    if (identity_.empty()) {
        // The process id separates processes and the atomic serial separates objects within one,
        // so default identities do not share a lock.
        static std::atomic<unsigned> serial{0};
        identity_ = "emulated-" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
    }
    // The contents belong to the function, not to a window, so they survive unmapping and are
    // zeroed only here.
    for (int bar = 0; bar < 4; ++bar) shared_->memory[bar].assign(kWindowLengths[bar] / 4, 0);
}

std::unique_ptr<kern::Window> EmulatedPciFunction::MapBar(int bar, kern::Status& status)
{
    // The range test must come first, since missing_ is indexed without a check.
    if (bar < 0 || bar >= 4 || missing_[bar]) {
        status = kern::kStatusInsufficientResources;
        return nullptr;
    }
    // Counts successful mappings only and never goes down, unlike the live count.
    ++shared_->maps[bar];
    status = kern::kStatusSuccess;
    if (bar == 2) return std::make_unique<RegisterWindow>(shared_, card_, bar);
    return std::make_unique<MemoryWindow>(shared_, card_, bar);
}

// Takes effect at the next MapBar; windows already mapped keep working.
void EmulatedPciFunction::SetWindowMissing(int bar, bool missing) { missing_.at(bar) = missing; }
int EmulatedPciFunction::LiveMappings(int bar) const { return shared_->live.at(bar); }
int EmulatedPciFunction::MapCount(int bar) const { return shared_->maps.at(bar); }

}  // namespace emu
