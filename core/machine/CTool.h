// One tool of the tool library, stored in its own "Tool%02d" section of the program INI.
#pragma once

#include <string>

namespace plat {
class Profile;
class ProfileBatch;
}  // namespace plat

enum ToolType : int {
    kToolUndefined = 0,
    kToolEndMill = 1,
    kToolBallMill = 2,
    kToolBullMill = 3,
    kToolDrill = 4,
    kToolTaperedEndMill = 5,
};

// Texts of the tool library by number.
inline constexpr unsigned kTextReferenceTool = 2117;     // "None/Reference"
inline constexpr unsigned kTextUndefinedTool = 2118;     // 2119 .. 2123: descriptions of types 1 .. 5
inline constexpr unsigned kTextHighSpeedSteel = 2137;    // "High Speed Steel"
std::string ToolText(unsigned id);

// The smallest diameter a loaded tool has: geometry divides by it.
inline constexpr double kMinToolDiameter = 0.00001;

class CTool {
public:
    CTool() { Reset(); }
    CTool(const CTool& other) = default;
    CTool& operator=(const CTool& other);

    void Reset();
    void Set(int type, const std::string& material, const std::string& description, double diameter,
             double diameterOffset, double height, int station, int teeth, double extra1, double extra2);
    bool IsDefined() const { return type != kToolUndefined; }

    int Load(const plat::Profile& file, const std::string& section);
    // A defined tool writes its ten keys; an undefined one removes its section.
    int Save(plat::ProfileBatch& batch, const std::string& section) const;

    // The multi-line text of the tool dialogs; lengths in millimetres when metric.
    std::string FormatDescription(int metric) const;

    int type = 0;
    std::string material;
    std::string description;
    double diameter = 0;        // inch; for a tapered end mill the tip
    double diameterOffset = 0;  // inch
    double height = 0;          // inch, against the reference tool
    int station = 0;            // 1 .. 20; 0 none
    int teeth = 0;
    double extra1 = 0;          // bull mill: corner radius; tapered end mill: taper angle in degrees
    double extra2 = 0;          // tapered end mill: shank diameter
};

bool operator==(const CTool& a, const CTool& b);
