#pragma once
// MotionCardSetup: the motion card behind a control program, made reachable before the machine is set up. On a
// real host the cards are found through sysfs by their PCI vendor and device numbers (the program INI's
// "Settings"/"CardPciId", "0x10b5:0x9050" by default) and added to the card driver, the first one becoming the
// device the stepper controller opens. For demonstrations and tests without hardware the emulated card can stand
// in their place instead (the environment variable WKAV_EMULATED_CARD=1, see docs/motion-card.md); a program that
// runs on it says so in its window title. The cards added are taken away again when the object goes.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace emu {
class EmulatedAxiscard;
class EmulatedCard;
}  // namespace emu

class MotionCardSetup {
public:
    MotionCardSetup();
    ~MotionCardSetup();
    MotionCardSetup(const MotionCardSetup&) = delete;
    MotionCardSetup& operator=(const MotionCardSetup&) = delete;

    // The real cards under sysfsRoot with the numbers of the setting text (an invalid text is reported and the
    // default numbers are used), or the emulated card.
    void Register(const std::string& sysfsRoot, const std::string& pciIdSetting, bool emulated);

    bool Emulated() const { return emulated_ != nullptr; }
    emu::EmulatedCard* EmulatedCard();
    // The name of the card the stepper controller opens; empty when no card was found.
    const std::string& DeviceName() const { return deviceName_; }

private:
    std::unique_ptr<emu::EmulatedAxiscard> emulated_;
    std::vector<std::uint32_t> units_;   // real cards added to the driver
    std::string deviceName_;
};
