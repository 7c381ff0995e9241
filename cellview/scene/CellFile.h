#pragma once
// The cell description file ("ZORMILL.3DC" in the data folder): the installed cell layout that the 3D control
// loads, brought up to date from the program's "Graphic" settings before every load. Only the keys below are
// written; every other section and key of the installed file stays as it is.
//
//   [General]      ViseType ViseACC ViseX ViseY ViseAngle AtcX AtcY   copied as text
//   [DigitalI/O1]  OUT2 / OUT3   "ZORMILL1 2 0 ;PNEUMATIC VISE" on the vise's output (ViseACC "1" or "2"),
//                                else empty; the vise's jaws close while that output is on
//   [ManualVise]   Clamp1 .. Clamp6                                    copied as text
#include <filesystem>
#include <string>

// The names a program's cell goes by: "ZORMILL" gives the cell file "ZORMILL.3DC", the machine object
// "ZORMILL1", and the set-up preview's table cell "ZORMILLTABLE.3DC" with its object "ZORMILLTABLE".
struct CellNames {
    std::string base;
    std::string CellFile() const { return base + ".3DC"; }
    std::string MachineObject() const { return base + "1"; }
    std::string TableCellFile() const { return base + "TABLE.3DC"; }
    std::string TableObject() const { return base + "TABLE"; }
};

// Writes the keys into the cell file from the program INI. False when the file cannot be written.
bool WriteCellFile(const std::filesystem::path& programIni, const std::filesystem::path& cellFile,
                   const std::string& machineObject);
