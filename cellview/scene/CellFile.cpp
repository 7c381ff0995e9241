#include "cellview/scene/CellFile.h"

#include "platform/Profile.h"

namespace {
constexpr const char* kGeneralKeys[] = {"ViseType", "ViseACC", "ViseX", "ViseY", "ViseAngle", "AtcX", "AtcY"};
constexpr const char* kDigital = "DigitalI/O1";
}  // namespace

bool WriteCellFile(const std::filesystem::path& programIni, const std::filesystem::path& cellFile,
                   const std::string& machineObject)
{
    const plat::Profile settings(programIni);
    plat::ProfileBatch batch;
    for (const char* key : kGeneralKeys) batch.WriteString("General", key, settings.GetString("Graphic", key, ""));
    // The vise's output drives action 2 of the machine model (its jaws) with the output's own value, not inverted:
    // the vise closes while the output is on, and a cut with it off is answered "IMPACT" (The Vise must be closed).
    const std::string binding = machineObject + " 2 0 ;PNEUMATIC VISE";
    const std::string output = settings.GetString("Graphic", "ViseACC", "");
    batch.WriteString(kDigital, "OUT2", output == "1" ? binding : "");
    batch.WriteString(kDigital, "OUT3", output == "2" ? binding : "");
    for (int n = 1; n <= 6; ++n) {
        const std::string key = "Clamp" + std::to_string(n);
        batch.WriteString("ManualVise", key, settings.GetString("Graphic", key, ""));
    }
    return plat::Profile(cellFile).Apply(batch);
}
