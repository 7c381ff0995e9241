/*
 * Decides which motion card the step controller opens: an emulated one owned here, or the cards
 * found under a sysfs root and added to the global Axiscard. Register settles on one device name
 * and passes it to SetStepCardDevice; the destructor undoes both the card list and the name.
 */
#include "shell/app/MotionCardSetup.h"

#include <cstdio>

#include "core/controllers/CStepperCard.h"
#include "core/controllers/StepperController.h"
#include "driver/Axiscard.h"
#include "driver/CardDiscovery.h"
#include "driver/emulated/EmulatedAxiscard.h"
#include "platform/Clock.h"
#include "platform/Trace.h"

MotionCardSetup::MotionCardSetup() = default;

MotionCardSetup::~MotionCardSetup()
{
    for (std::uint32_t unit : units_) Axiscard::Global().RemoveCard(unit);
    emulated_.reset();
    SetStepCardDevice(CStepperCard::kDeviceName);
}

void MotionCardSetup::Register(const std::string& sysfsRoot, const std::string& pciIdSetting, bool emulated)
{
    if (emulated) {
        emulated_ = std::make_unique<emu::EmulatedAxiscard>(plat::SystemClock::instance());
        deviceName_ = emulated_->Name();
        // Never silently: whoever runs the program learns that no machine moves.
        std::fprintf(stderr, "The motion card is emulated (WKAV_EMULATED_CARD): no machine is driven.\n");
    } else {
        PciId id = kDefaultCardPciId;
        if (!pciIdSetting.empty() && !ParsePciId(pciIdSetting, id)) {
            plat::tracef("Settings/CardPciId \"%s\" is not vendor:device in hexadecimal; 0x%04x:0x%04x is used\n",
                         pciIdSetting.c_str(), kDefaultCardPciId.vendor, kDefaultCardPciId.device);
            // Set again because the parser was handed id itself: nothing a failed parse left in it
            // may reach the search below.
            id = kDefaultCardPciId;
        }
        units_ = AddSysfsCards(Axiscard::Global(), sysfsRoot, id);
        // With several cards found, the first one gives the name; the others stay registered until
        // destruction.
        if (!units_.empty()) deviceName_ = AxiscardDevice::UserName(units_.front());
    }
    // Without a card the controller still opens the usual name, and says that it cannot connect.
    SetStepCardDevice(deviceName_.empty() ? std::string(CStepperCard::kDeviceName) : deviceName_);
}

// Null unless Register made an emulated card; the pointer must not outlive this object.
emu::EmulatedCard* MotionCardSetup::EmulatedCard() { return emulated_ ? &emulated_->Card() : nullptr; }
