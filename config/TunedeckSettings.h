#pragma once
// The control program's settings that Tunedeck edits, as they stand in the program INI, and the
// interface-card address kept in step with the port driver's entry in the machine key store.

#include <cstdint>
#include <string_view>

namespace plat {
class KeyStore;
class Profile;
}  // namespace plat

struct TunedeckSettings {
    int units = 0;                 // "Settings"/"Units": 0 inch, else metric
    int defaultMachine = 1;        // "Settings"/"DefaultMachine": 0 starts in simulation without the machine
    double defaultLFactor = -1.0;  // "Settings"/"DefaultLFactor"
    double defaultRunFeed = 10.0;  // "Settings"/"DefaultRunFeed", inches per minute
    int oldController = 0;         // "Settings"/"OldController": 0 the new controller box
    int maxSubs = 20;              // "FlowCtl"/"MaxSubs", 1 to 100
    int maxSubDepth = 20;          // "FlowCtl"/"MaxSubDepth", 1 to 100
    int valueDispPrec = 4;         // "Defaults"/"ValueDispPrec", 1 to 8

    // Missing keys give the defaults above.
    static TunedeckSettings Read(const plat::Profile& ini);
    // "UsePCI" = 1, then every value in the order above, as one update of the file; false (file
    // unchanged) when it cannot be written.
    bool Write(plat::Profile& ini) const;

    bool operator==(const TunedeckSettings&) const = default;
};

inline constexpr std::string_view kPortParametersKey = "System\\CurrentControlSet\\Services\\TVCPort\\Parameters";
inline constexpr std::string_view kPortAddressValue = "IoPortAddress";
inline constexpr std::uint32_t kDefaultCardAddress = 928;

// The port driver's "IoPortAddress" becomes "Settings"/"CardAddress" when the two differ (a missing
// "CardAddress" counts as 0). Without the key or its value the address is 928 and nothing is
// written. Returns the address.
std::uint32_t SyncCardAddress(const plat::KeyStore& keys, plat::Profile& ini);
