#include "lathe/LatheDefaults.h"

#include "core/base/ProfileRoutines.h"
#include "lathe/LatheToolShapes.h"
#include "platform/NumberText.h"
#include "platform/Profile.h"


namespace {

std::string SettingText(double value)
{
    return plat::FormatDouble(value);
}

struct AxisDefaults {
    const char* section;
    const char* id;
    double stroke, softNeg, softPos;
    int genericHomeNegDir;  // what a program INI without the key reads: axis 0 homes towards negative
};
const AxisDefaults kLatheAxisDefaults[] = {
    {"Axis0", "Z", kLatheZStroke, kLatheZSoftNeg, kLatheZSoftPos, 1},
    {"Axis1", "X", kLatheXStroke, kLatheXSoftNeg, kLatheXSoftPos, 0},
};
constexpr double kGenericStroke = 6;

// The tools a new lathe starts with: one of each kind the samples use, at the stations lathe-turret.nc indexes
// to, every tip where the reference tool's is until the operator measures the offsets.
struct StartingTool {
    int number;
    const char* name;
    const char* description;
    int station;
    bool radiusCompensated;
    int shape;
};
const StartingTool kStartingTools[] = {
    {1, "Turning", "Right-hand turning tool", 1, true, 1},
    {2, "Facing", "Facing and chamfering tool", 3, false, 2},
    {3, "Threading", "60 degree threading tool", 2, false, 3},
    {4, "Drill", "1/4 drill on the centre line", 4, false, 4},
};

// The turning verification's stock of a new lathe, where the installed samples are written for it: 2.1 long and
// 2.0 across, its face 0.1 beyond the programs' Z 0 (the facing pass shows), held 1.0 deep in the chuck; the
// tool drawn where the samples end, and a view of the whole stock with the chuck. Without it a new user's
// verification shows a stock lying on the far side of Z 0, which the samples never touch.
const SettingEntry kVerifyStock[] = {
    {"Verify", "StockOrigin", "-2,0"},
    {"Verify", "StockDim", "2.1,2"},
    {"Verify", "InitToolPos", "0.5,1.5"},
    {"Verify", "ViewMin", "-3.2,-1.7"},
    {"Verify", "ViewMax", "0.8,1.7"},
};

std::optional<double> ReadSettingNumber(const SettingLookup& read, const char* section, const char* key)
{
    const std::optional<std::string> text = read(section, key);
    if (!text || text->empty()) return std::nullopt;
    return plat::ScanDouble(*text);
}

std::vector<SettingEntry> AxisEntries(const AxisDefaults& a)
{
    return {{a.section, "ID", a.id},
            {a.section, "HomeNegDir", "0"},
            {a.section, "Stroke", SettingText(a.stroke)},
            {a.section, "SoftLimNeg", SettingText(a.softNeg)},
            {a.section, "SoftLimPos", SettingText(a.softPos)}};
}

std::vector<SettingEntry> ToolEntries(const StartingTool& t)
{
    const std::string section = NumberedName("LatheTool%02d", t.number);
    const LatheToolShape* shape = FindLatheToolShape(t.shape);
    return {{section, "Name", t.name},
            {section, "Desc", t.description},
            {section, "Station", std::to_string(t.station)},
            {section, "OffsetZ", "0"},
            {section, "OffsetX", "0"},
            {section, "RadiusComp", t.radiusCompensated ? "1" : "0"},
            {section, "Shape", std::to_string(t.shape)},
            {section, "Outline", shape ? std::string(shape->outline) : std::string()}};
}

// The soft limits a program INI holds for an axis it never described: the ones the generic defaults gave, which
// the exit of an earlier start wrote back. Anything else the operator set.
bool GenericSoftLimits(const SettingLookup& read, const AxisDefaults& a)
{
    const std::optional<double> neg = ReadSettingNumber(read, a.section, "SoftLimNeg");
    const std::optional<double> pos = ReadSettingNumber(read, a.section, "SoftLimPos");
    const std::optional<std::string> home = read(a.section, "HomeNegDir");
    const int homeNegDir = home && !home->empty() ? static_cast<int>(plat::ScanInteger(*home, 10).value_or(0))
                                                  : a.genericHomeNegDir;
    const double genericNeg = homeNegDir ? 0 : -kGenericStroke;
    const double genericPos = homeNegDir ? kGenericStroke : 0;
    return (!neg || *neg == genericNeg) && (!pos || *pos == genericPos);
}

// "Homing"/"RefPtPos" for the travel the program INI holds (or will hold): per axis the soft limit on the side it
// homes towards.
std::string LatheReferencePoint(const SettingLookup& read)
{
    std::string text;
    for (const AxisDefaults& a : kLatheAxisDefaults) {
        // An axis a new lathe describes homes towards positive; one the INI describes without the key as its
        // generic default says.
        const bool described = read(a.section, "ID") || read(a.section, "Stroke");
        const std::optional<std::string> home = read(a.section, "HomeNegDir");
        const bool negative = home && !home->empty() ? plat::ScanInteger(*home, 10).value_or(0) != 0
                                                     : described && a.genericHomeNegDir != 0;
        const bool generic = GenericSoftLimits(read, a);
        const double end = negative ? (generic ? a.softNeg : ReadSettingNumber(read, a.section, "SoftLimNeg").value_or(a.softNeg))
                                    : (generic ? a.softPos : ReadSettingNumber(read, a.section, "SoftLimPos").value_or(a.softPos));
        if (!text.empty()) text += ' ';
        text += SettingText(end);
    }
    return text;
}

}  // namespace

std::vector<SettingEntry> LatheDefaultSettings()
{
    std::vector<SettingEntry> entries;
    for (const AxisDefaults& a : kLatheAxisDefaults)
        for (SettingEntry& e : AxisEntries(a)) entries.push_back(std::move(e));
    entries.push_back({"LatheTools", "Count", std::to_string(kLatheToolsStarting)});
    for (const StartingTool& t : kStartingTools)
        for (SettingEntry& e : ToolEntries(t)) entries.push_back(std::move(e));
    entries.push_back({"Homing", "RefPtPos", LatheReferencePoint([](std::string_view, std::string_view) { return std::optional<std::string>(); })});
    entries.insert(entries.end(), std::begin(kVerifyStock), std::end(kVerifyStock));
    return entries;
}

std::vector<SettingEntry> LatheDefaultWrites(const SettingLookup& read)
{
    std::vector<SettingEntry> writes;
    for (const AxisDefaults& a : kLatheAxisDefaults) {
        if (read(a.section, "ID") || read(a.section, "Stroke")) continue;
        const bool replaceLimits = GenericSoftLimits(read, a);
        for (SettingEntry& e : AxisEntries(a)) {
            const bool limit = e.key == "SoftLimNeg" || e.key == "SoftLimPos";
            if (limit ? replaceLimits : !read(e.section, e.key)) writes.push_back(std::move(e));
        }
    }
    if (!read("LatheTools", "Count")) {
        writes.push_back({"LatheTools", "Count", std::to_string(kLatheToolsStarting)});
        for (const StartingTool& t : kStartingTools) {
            const std::vector<SettingEntry> tool = ToolEntries(t);
            if (read(tool.front().section, "Name")) continue;
            writes.insert(writes.end(), tool.begin(), tool.end());
        }
    }
    // The reference point at each axis's end of travel in its homing direction, where the switch it is homed on
    // stands: the reference wizard then declares the position the operator jogged to about what it already
    // reads, and the 3D cell keeps its pose (at the default 0 the end of travel became 0 and the cell's slides
    // jumped back by the whole travel).
    // Only for a lathe whose axes are described now: a machine set up before keeps the reference it was homed to.
    bool described = false;
    for (const AxisDefaults& a : kLatheAxisDefaults) described = described || read(a.section, "ID") || read(a.section, "Stroke");
    if (!described && !read("Homing", "RefPtPos")) writes.push_back({"Homing", "RefPtPos", LatheReferencePoint(read)});
    // A stock someone set up (its origin or its size) stays with the view that goes with it.
    if (!read("Verify", "StockOrigin") && !read("Verify", "StockDim"))
        writes.insert(writes.end(), std::begin(kVerifyStock), std::end(kVerifyStock));
    return writes;
}

bool PlaceLatheDefaults(const std::filesystem::path& programIni)
{
    plat::Profile file(programIni);
    const std::vector<SettingEntry> writes = LatheDefaultWrites(ProfileLookup(file));
    if (writes.empty()) return true;
    plat::ProfileBatch batch;
    for (const SettingEntry& e : writes) batch.WriteString(e.section, e.key, e.value);
    return file.Apply(batch);
}
