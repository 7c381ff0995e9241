#pragma once
// Cuts a whole recorded stream ("VERIFY.NCP") into the solid with the solid
// player and the engine, and returns the picture the verification window would
// show at that size. The data folder must hold the engine's project file
// "TESTPREV.PRJ"; the header file is written there.

#include <filesystem>
#include <string>

#include "verify/mill/CVerifyPlayer.h"
#include "verify/mill/VerifySettings.h"
#include "verify/mill/qt/DrawRecording.h"

DrawnRecording DrawSolidRecording(const std::string& file, const VerifySettings& settings,
                                  const std::filesystem::path& dataFolder, int width, int height,
                                  const VerifyTool& tool = VerifyTool{});
