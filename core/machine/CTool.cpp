/*
 * Holds one tool's data, moves it to and from its INI section and describes it in words. Set is
 * the one place that assigns all ten fields together; Reset and assignment go through it, while
 * Load fills the fields from the file itself. FormatDescription picks its format from ToolText by
 * tool type, so the type numbers and the text numbers have to stay in step.
 */
#include "core/machine/CTool.h"

#include <cstdio>

#include "platform/Profile.h"
#include "platform/StringTable.h"

std::string ToolText(unsigned id) {
    // A function-local static is initialised once, on the first call, even with several threads.
    // The defaults are thus in the table before the lookup below.
    static const bool registered = [] {
        plat::StringTable::global().addDefaults({
            {2117, "None/Reference"},
            {2118, "Undefined Tool"},
            {2119, "End Mill\nHeight: %g\nDiameter: %g\nStation: %d\n# Teeth: %d"},
            {2120, "Ball Mill\nHeight: %g\nDiameter: %g\nStation: %d\n# Teeth: %d"},
            {2121, "Bull Mill\nHeight: %g\nDiameter: %g\nCorner Rad: %g\nStation: %d\n# Teeth: %d"},
            {2122, "Drilll\nHeight: %g\nDiameter: %g\nStation: %d\n# Teeth: %d"},
            {2123, "Tapered End Mill\nHeight: %g\nDiameter: %g\nOuter Diam: %g\nStation: %d\n# Teeth: %d"},
            {2134, "Error loading tool library.\nYou should verify the tool definitions before running a program."},
            {2135, "Warning: No tool material types are defined.  A default one will be created.\n\nYou should "
                   "verify your tool library and its tool materials."},
            {2136, "Warning: Some tools have undefined material types.\nThis can cause Feed and Speed "
                   "calculations in CAM to be incorrect\n\nYou should verify your tool library and its tool "
                   "materials."},
            {2137, "High Speed Steel"},
        });
        return true;
    }();
    (void)registered;
    return plat::StringTable::global().text(id);
}

CTool& CTool::operator=(const CTool& other) {
    // Needed because Reset would wipe the fields before Set could read them from the same object.
    if (this == &other) return *this;
    Reset();
    Set(other.type, other.material, other.description, other.diameter, other.diameterOffset, other.height,
        other.station, other.teeth, other.extra1, other.extra2);
    return *this;
}

void CTool::Reset() {
    Set(kToolUndefined, {}, {}, 0, 0, 0, 0, 0, 0, 0);
}

void CTool::Set(int t, const std::string& m, const std::string& d, double diam, double diamOffset, double h,
                int st, int th, double e1, double e2) {
    type = t;
    material = m;
    description = d;
    diameter = diam;
    diameterOffset = diamOffset;
    height = h;
    station = st;
    teeth = th;
    extra1 = e1;
    extra2 = e2;
}

int CTool::Load(const plat::Profile& file, const std::string& s) {
    // A section that does not exist gives type 0, so the tool loads as undefined.
    type = file.GetInt(s, "Type", 0);
    material = file.GetString(s, "Matl");
    description = file.GetString(s, "Desc");
    diameter = file.GetDouble(s, "Diam", 0);
    // Written with a negation so that NaN, which fails every comparison, is replaced too, along
    // with zero and negative values.
    if (!(diameter >= kMinToolDiameter)) diameter = kMinToolDiameter;
    diameterOffset = file.GetDouble(s, "DiamOffset", 0);
    height = file.GetDouble(s, "Height", 0);
    station = file.GetInt(s, "Station", 0);
    teeth = file.GetInt(s, "Teeth", 0);
    extra1 = file.GetDouble(s, "Extra1", 0);
    extra2 = file.GetDouble(s, "Extra2", 0);
    return 1;
}

int CTool::Save(plat::ProfileBatch& batch, const std::string& s) const {
    if (!IsDefined()) {
        // Removing the section keeps an old definition from coming back at the next load. Like the
        // writes below, this is only queued in the batch until the caller applies it.
        batch.DeleteSection(s);
        return 1;
    }
    batch.WriteInt(s, "Type", type)
        .WriteString(s, "Matl", material)
        .WriteString(s, "Desc", description)
        .WriteDouble(s, "Diam", diameter)
        .WriteDouble(s, "DiamOffset", diameterOffset)
        .WriteDouble(s, "Height", height)
        .WriteInt(s, "Station", station)
        .WriteInt(s, "Teeth", teeth)
        .WriteDouble(s, "Extra1", extra1)
        .WriteDouble(s, "Extra2", extra2);
    return 1;
}

std::string CTool::FormatDescription(int metric) const {
    // The type may come straight from the INI, so it is checked before it selects a text: 2118 + 3
    // = 2121 is the bull mill, but 2118 + 6 would be past the descriptions.
    if (type < kToolUndefined || type > kToolTaperedEndMill) return {};
    const std::string format = ToolText(kTextUndefinedTool + static_cast<unsigned>(type));
    if (type == kToolUndefined) return format;
    const double f = metric ? 25.4 : 1.0;
    char text[512];
    // The arguments must match the conversions of each text in number, type and order. The bull
    // mill adds its corner radius and the tapered end mill its outer diameter as a third length.
    // Only lengths are scaled, so 0.125 inch shows as 3.175 in metric; station and teeth stay as
    // they are.
    switch (type) {
        case kToolBullMill:
            std::snprintf(text, sizeof text, format.c_str(), height * f, diameter * f, extra1 * f, station, teeth);
            break;
        case kToolTaperedEndMill:
            std::snprintf(text, sizeof text, format.c_str(), height * f, diameter * f, extra2 * f, station, teeth);
            break;
        default:
            std::snprintf(text, sizeof text, format.c_str(), height * f, diameter * f, station, teeth);
            break;
    }
    return text;
}

bool operator==(const CTool& a, const CTool& b) {
    // Exact comparison, for the doubles too. Material names differ here by case alone, although
    // the library's material lookup ignores case.
    return a.type == b.type && a.material == b.material && a.description == b.description &&
           a.diameter == b.diameter && a.diameterOffset == b.diameterOffset && a.height == b.height &&
           a.station == b.station && a.teeth == b.teeth && a.extra1 == b.extra1 && a.extra2 == b.extra2;
}
