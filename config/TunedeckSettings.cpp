/*
 * Moves the edited settings between the program INI and a plain struct, and carries the port
 * driver's card address into the INI. Read and Write name the same sections and keys, so a new
 * setting has to be added to both. Neither checks ranges.
 */
#include "config/TunedeckSettings.h"

#include "platform/KeyStore.h"
#include "platform/Profile.h"

TunedeckSettings TunedeckSettings::Read(const plat::Profile& ini)
{
    // A default-built object supplies the fallbacks, so the defaults stand in one place, the
    // member initialisers.
    const TunedeckSettings d;
    TunedeckSettings s;
    s.units = ini.GetInt("Settings", "Units", d.units);
    s.defaultMachine = ini.GetInt("Settings", "DefaultMachine", d.defaultMachine);
    s.defaultLFactor = ini.GetDouble("Settings", "DefaultLFactor", d.defaultLFactor);
    s.defaultRunFeed = ini.GetDouble("Settings", "DefaultRunFeed", d.defaultRunFeed);
    s.oldController = ini.GetInt("Settings", "OldController", d.oldController);
    s.maxSubs = ini.GetInt("FlowCtl", "MaxSubs", d.maxSubs);
    s.maxSubDepth = ini.GetInt("FlowCtl", "MaxSubDepth", d.maxSubDepth);
    s.valueDispPrec = ini.GetInt("Defaults", "ValueDispPrec", d.valueDispPrec);
    return s;
}

bool TunedeckSettings::Write(plat::Profile& ini) const
{
    plat::ProfileBatch batch;
    // Not a member of the struct: it is set to 1 on each write, and Read does not look at it.
    batch.WriteInt("Settings", "UsePCI", 1)
        .WriteInt("Settings", "Units", units)
        .WriteInt("Settings", "DefaultMachine", defaultMachine)
        .WriteDouble("Settings", "DefaultLFactor", defaultLFactor)
        .WriteDouble("Settings", "DefaultRunFeed", defaultRunFeed)
        .WriteInt("Settings", "OldController", oldController)
        .WriteInt("FlowCtl", "MaxSubs", maxSubs)
        .WriteInt("FlowCtl", "MaxSubDepth", maxSubDepth)
        .WriteInt("Defaults", "ValueDispPrec", valueDispPrec);
    return ini.Apply(batch);
}

std::uint32_t SyncCardAddress(const plat::KeyStore& keys, plat::Profile& ini)
{
    const auto address = keys.ReadDword(kPortParametersKey, kPortAddressValue);
    if (!address) return kDefaultCardAddress;
    // Writing only on a difference leaves an INI that already agrees untouched.
    if (static_cast<std::uint32_t>(ini.GetInt("Settings", "CardAddress", 0)) != *address)
        ini.WriteInt("Settings", "CardAddress", *address);
    return *address;
}
