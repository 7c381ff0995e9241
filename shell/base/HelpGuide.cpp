/*
 * Composes a guide's name from a program prefix and an edition suffix, and its folder from that
 * name; the disk is not looked at.
 */
#include "shell/base/HelpGuide.h"

std::string HelpGuideName(ProgramId program, int edition)
{
    // Stays in force for a value outside the enumerators.
    const char* prefix = "zormill";
    switch (program) {
    case ProgramId::Zormill: prefix = "zormill"; break;
    case ProgramId::Kavmill: prefix = "kvm"; break;
    case ProgramId::Pelrouter: prefix = "tvr"; break;
    case ProgramId::Zorlathe: prefix = "zorlathe"; break;
    case ProgramId::Kavlathe: prefix = "kvl"; break;
    }
    return std::string(prefix) + (edition ? "_m_help" : "_b_help");
}

std::filesystem::path HelpGuideFolder(const std::filesystem::path& programFolder, ProgramId program, int edition)
{
    return programFolder / "help" / HelpGuideName(program, edition);
}
