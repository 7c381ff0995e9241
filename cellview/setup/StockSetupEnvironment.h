#pragma once
// What the stock and fixture set-up dialogs need of the program around them: the settings file, the data folder
// with the preview's table cell, the cell's base name, whether a preview is wanted at all, and who is told when
// the settings have been written. Tests fill it with folders of their own and no preview.
#include "cellview/setup/ViseSetupRules.h"

#include <filesystem>
#include <functional>
#include <string>

struct StockSetupEnvironment {
    std::filesystem::path programIni;   // sections "Graphic" and "Verify"
    std::filesystem::path dataFolder;   // holds "<base>TABLE.3DC", the preview's table cell
    std::string cellBase = "ZORMILL";   // the cell's base name
    int edition = 0;                    // nonzero: the edition with the 3D cell
    bool preview = true;                // make the 3D control of the clamps' preview
    // The step clamps' dialog is the Zormill's (its 330 mm cross-slide); a program with clamps of its own has none
    // here and only its vises are set up.
    bool smallClamps = true;
    // Whose fixtures the vise dialog offers: the Zormill's vises, the Kavmill's or the router's jig.
    visesetup::ViseFamily family = visesetup::ViseFamily::Zormill;
    // The settings were written on OK: the verification window reads them again.
    std::function<void()> settingsWritten;
};
