#pragma once
// The lathes' cell settings and cell file. A pair (Z, X) of the program INI is one string "%g,%g" (Z first);
// the cell file ("ZORLATHE.3DC", "KAVLATHE.3DC") gets the shield and chuck settings copied as text into
// "General" and the accessory outputs bound in "DigitalI/O1": "OUT2" is accessory output 1, "OUT3" output 2, each
// empty or "<machine> 2 ;SHIELD" (the shield opener) or "<machine> 3 ;CHUCK" (the air chuck, written after the
// shield, so it wins when both name one output). Every other entry of the installed file stays.
#include <filesystem>
#include <string>

namespace plat {
class Profile;
}

// (first, second) of a pair: Z, X.
struct PairXZ {
    double z = 0, x = 0;
};

// True when the key holds two numbers; otherwise the default (zeros without one).
bool GetProfileVectorXZ(const plat::Profile& settings, const char* section, const char* key, PairXZ& out,
                        const PairXZ* fallback = nullptr);
bool WriteProfileVectorXZ(const std::filesystem::path& programIni, const char* section, const char* key, PairXZ pair);

// "Verify"/"StockDim" (2.0, 1.0 inches by default) in metres (length, diameter); returns the stock's colour (the
// lathes' of ReadVerify3DSettings).
int GetVerifyStockDim(const plat::Profile& settings, PairXZ& metres);

// False when the cell file cannot be written.
bool WriteLatheCellFile(const std::filesystem::path& programIni, const std::filesystem::path& cellFile,
                        const std::string& machineObject);
