#pragma once
// The cards of a Linux host: every PCI function of the card's vendor and device numbers that sysfs lists becomes a
// card of the driver, in slot order, as the system would add them when it starts. No Part fixes the numbers: they
// are the setting "Settings"/"CardPciId" of the program INI, "0x10b5:0x9050" by default (the bridge chip of the
// card the driver's tests model).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class Axiscard;

struct PciId {
    std::uint16_t vendor = 0;
    std::uint16_t device = 0;
};

inline constexpr PciId kDefaultCardPciId{0x10b5, 0x9050};
inline constexpr const char* kSysfsPciDevices = "/sys/bus/pci/devices";

// "vendor:device" in hexadecimal, each with or without "0x" ("0x10b5:0x9050", "10B5:9050"). False for anything else.
bool ParsePciId(std::string_view text, PciId& id);

// Adds every card of the id found under root (a folder laid out like /sys/bus/pci/devices) to the driver; a card
// whose windows cannot be mapped is added but not started, as the system does. The units of the added cards.
std::vector<std::uint32_t> AddSysfsCards(Axiscard& driver, const std::string& root, PciId id);
