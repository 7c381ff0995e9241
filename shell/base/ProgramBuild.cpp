/*
 * Holds one constant record per control program and hands it out by its ProgramId. The table is
 * built on the first request and shared by later ones; the security lists start from a common
 * list, which some programs extend.
 */
#include "shell/base/ProgramBuild.h"

#include <array>

namespace {

// The commands an administrator can forbid in every program.
const std::vector<std::uint16_t> kMillSecurity = {32828, 32790, 32827, 32857, 32789, 32777, 32816,
                                                  32786, 32829, 32788, 32787, 32862, 32863, 32793,
                                                  33017, 33018, 32783, 32858, 32859, 32886, 32865};

// Takes the list by value, so the common list stays as it is, and the additions follow it in
// order.
std::vector<std::uint16_t> With(std::vector<std::uint16_t> ids, std::initializer_list<std::uint16_t> more)
{
    ids.insert(ids.end(), more);
    return ids;
}

const std::array<ProgramBuild, 5>& Builds()
{
    // The records must stand in the order of the ProgramId enumerators, because ProgramBuildOf
    // uses the enumerator's value as the index: Pelrouter is 2, the third record.
    static const std::array<ProgramBuild, 5> builds = {{
        {ProgramId::Zormill, "WZORMILL", "Zormill", "ZORMILL.INI", "WZORMILL", "ZORMILL", false, 0,
         kMillSecurity},
        {ProgramId::Kavmill, "WKAVMILL", "Kavmill", "KAVMILL.INI", "WKAVMILL", "KVM1", false, 1,
         With(kMillSecurity, {32791, 32851, 32852, 32853, 32854})},
        {ProgramId::Pelrouter, "Pelrouter", "Pelrouter", "TVR.INI", "Pelrouter", "PL", false, 1,
         kMillSecurity},
        {ProgramId::Zorlathe, "WZORLATHE", "Zorlathe", "ZORLATHE.INI", "WZORLATHE", "ZORLATHE", true,
         1, With(kMillSecurity, {32973})},
        {ProgramId::Kavlathe, "WKAVLATHE", "Kavlathe", "KAVLATHE.INI", "WKAVLATHE", "KVL", true, 1,
         With(kMillSecurity, {32973})},
    }};
    return builds;
}

}  // namespace

std::string ProgramBuild::Title(int edition) const
{
    return std::string(edition ? "Runwell for " : "Stillwell for ") + std::string(modelName);
}

const ProgramBuild& ProgramBuildOf(ProgramId id)
{
    return Builds()[static_cast<std::size_t>(id)];
}
