// A card on a real Linux host: its memory windows are the device's sysfs resource files
// (/sys/bus/pci/devices/<address>/resource<n>), mapped shared into this process. Any folder holding files of
// the windows' sizes under those names serves as well, which is how it is tested.
#pragma once

#include "driver/kern/PciFunction.h"

#include <cstdint>
#include <string>
#include <vector>

class SysfsPciFunction final : public kern::PciFunction {
public:
    explicit SysfsPciFunction(std::string deviceFolder);

    std::unique_ptr<kern::Window> MapBar(int bar, kern::Status& status) override;
    std::string Identity() const override;   // the folder's real path: one card, one lock, in every process

private:
    std::string folder_;
};

// The device folders under root (normally "/sys/bus/pci/devices") whose "vendor" and "device" files name the
// given identifiers, in bus-address order: the cards to add, so units follow the slots.
std::vector<std::string> FindSysfsPciDevices(const std::string& root, std::uint16_t vendor, std::uint16_t device);
