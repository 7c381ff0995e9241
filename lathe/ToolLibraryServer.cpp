/*
 * Holds the lathe's tool table in memory and carries it between settings text, the editor and a
 * drawing canvas. Entry 0 is the reference tool at all times, so the table is never empty and tool
 * numbers are plain indexes. Records are copied in and out under the lock, and a real change sets
 * the modified flag, which a successful load or save clears. Slow or foreign work, such as reading
 * settings, writing the file and running the editor, is done with the lock released. The
 * description, extents, drawing and outline routines work on a record passed to them and need no
 * lock.
 */
#include "lathe/ToolLibraryServer.h"

#include "core/base/ProfileRoutines.h"
#include "core/machine/ToolProfile.h"
#include "platform/NumberText.h"
#include "platform/Profile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace {

constexpr const char* kCountSection = "LatheTools";

// Numbers are padded to two digits, so tool 3 is kept in section LatheTool03.
std::string ToolSection(int n) { return NumberedName("LatheTool%02d", n); }

LatheToolRecord ReferenceTool()
{
    LatheToolRecord tool;
    tool.defined = true;
    tool.name = "Reference Tool";
    tool.description = "The tool the offsets are measured from";
    return tool;
}

std::string Text(const SettingLookup& read, const std::string& section, const char* key)
{
    return read(section, key).value_or(std::string());
}

// Missing or unreadable text gives 0, and so do infinities and NaN, which would otherwise spread
// into the offsets.
double Number(const SettingLookup& read, const std::string& section, const char* key)
{
    const double value = plat::ScanDouble(Text(read, section, key)).value_or(0.0);
    return std::isfinite(value) ? value : 0.0;
}

int Integer(const SettingLookup& read, const std::string& section, const char* key)
{
    const long long value = plat::ScanInteger(Text(read, section, key), 10).value_or(0);
    // Clamped before narrowing, so 3000000000 becomes 2147483647 instead of wrapping to a negative
    // number.
    return static_cast<int>(std::clamp<long long>(value, -0x7FFFFFFF, 0x7FFFFFFF));
}

LatheToolRecord ReadTool(const SettingLookup& read, int n)
{
    const std::string section = ToolSection(n);
    LatheToolRecord tool;
    tool.name = Text(read, section, "Name");
    // The name alone decides whether a tool exists; without one the section's other keys are not
    // read.
    tool.defined = !tool.name.empty();
    if (!tool.defined) return tool;
    tool.description = Text(read, section, "Desc");
    tool.offset0 = Number(read, section, "OffsetZ");
    tool.offset1 = Number(read, section, "OffsetX");
    const int station = Integer(read, section, "Station");
    // A station outside the turret becomes 0, no station, and the rest of the tool is kept.
    tool.station = station >= 0 && station <= kTurretStations ? station : 0;
    tool.radiusCompensated = Integer(read, section, "RadiusComp") != 0;
    // A shape of -5 becomes 0, no shape, and 40000 becomes 32767.
    tool.shapeIndex = std::clamp(Integer(read, section, "Shape"), 0, 0x7FFF);
    tool.outline = ToolLibraryServer::ParseOutline(Text(read, section, "Outline"));
    return tool;
}

void WriteTool(plat::ProfileBatch& batch, int n, const LatheToolRecord& tool)
{
    const std::string section = ToolSection(n);
    if (!tool.defined) {
        // The whole section goes, because a name left behind would bring the tool back at the next
        // load.
        batch.DeleteSection(section);
        return;
    }
    batch.WriteString(section, "Name", tool.name)
        .WriteString(section, "Desc", tool.description)
        .WriteDouble(section, "OffsetZ", tool.offset0)
        .WriteDouble(section, "OffsetX", tool.offset1)
        .WriteInt(section, "Station", tool.station)
        .WriteInt(section, "RadiusComp", tool.radiusCompensated ? 1 : 0)
        .WriteInt(section, "Shape", tool.shapeIndex)
        .WriteString(section, "Outline", ToolLibraryServer::OutlineText(tool.outline));
}

}  // namespace

ToolLibraryServer::ToolLibraryServer() { StartingLibrary(); }

void ToolLibraryServer::StartingLibrary()
{
    tools_.assign(kLatheToolsStarting, LatheToolRecord{});
    tools_[0] = ReferenceTool();
}

int ToolLibraryServer::Count() const
{
    std::lock_guard lock(lock_);
    return static_cast<int>(tools_.size());
}

std::int32_t ToolLibraryServer::Load(const std::filesystem::path& path)
{
    std::error_code error;
    // A path that is not a regular file fails here, before the table in memory is touched.
    if (!std::filesystem::is_regular_file(path, error)) return kToolFail;
    const plat::Profile file(path);
    return Load(ProfileLookup(file));
}

// The new table is built in a local vector and moved in at the end, so other threads see either
// the old table or the complete new one.
std::int32_t ToolLibraryServer::Load(const SettingLookup& read)
{
    std::vector<LatheToolRecord> tools;
    if (read(kCountSection, "Count")) {
        // At least one entry is made even for a count of 0 or unreadable text, since entry 0 is
        // assigned below.
        const int count = std::clamp(Integer(read, kCountSection, "Count"), 1, kLatheToolsMost);
        for (int n = 0; n < count; ++n) tools.push_back(ReadTool(read, n));
    } else {
        tools.assign(kLatheToolsStarting, LatheToolRecord{});
    }
    // This replaces whatever the settings held for tool 0.
    tools[0] = ReferenceTool();
    std::lock_guard lock(lock_);
    tools_ = std::move(tools);
    modified_ = false;
    return kToolOk;
}

std::int32_t ToolLibraryServer::Save(const std::filesystem::path& path)
{
    plat::ProfileBatch batch;
    {
        std::lock_guard lock(lock_);
        batch.WriteInt(kCountSection, "Count", static_cast<long long>(tools_.size()));
        // Starts at 1 because loading puts the built-in reference tool into entry 0 whatever the
        // file holds.
        for (int n = 1; n < static_cast<int>(tools_.size()); ++n) WriteTool(batch, n, tools_[static_cast<size_t>(n)]);
    }
    plat::Profile file(path);
    // A failed write leaves the modified flag as it was, so the changes still count as unsaved.
    if (!file.Apply(batch)) return kToolFail;
    std::lock_guard lock(lock_);
    modified_ = false;
    return kToolOk;
}

bool ToolLibraryServer::IsModified() const
{
    std::lock_guard lock(lock_);
    return modified_;
}

std::int32_t ToolLibraryServer::SetProfileFile(const std::filesystem::path& file)
{
    std::lock_guard lock(lock_);
    profile_ = file;
    return kToolOk;
}

std::filesystem::path ToolLibraryServer::ProfileFile() const
{
    std::lock_guard lock(lock_);
    return profile_;
}

// Gives the caller a copy, so later changes to the table do not reach it; a number outside the
// table leaves out untouched.
std::int32_t ToolLibraryServer::Tool(int n, LatheToolRecord& out) const
{
    std::lock_guard lock(lock_);
    if (n < 0 || n >= static_cast<int>(tools_.size())) return kToolInvalidArg;
    out = tools_[static_cast<size_t>(n)];
    return kToolOk;
}

// Checks the number and the station before anything is changed. Storing a record equal to the
// present one succeeds without marking the library modified, so an editor confirmed without
// changes causes no save.
std::int32_t ToolLibraryServer::SetTool(int n, const LatheToolRecord& tool)
{
    std::lock_guard lock(lock_);
    if (n < 0 || n >= static_cast<int>(tools_.size())) return kToolInvalidArg;
    if (tool.station < 0 || tool.station > kTurretStations) return kToolInvalidArg;
    LatheToolRecord& slot = tools_[static_cast<size_t>(n)];
    if (n == 0) {
        // The reference tool is what the offsets are measured from: it keeps none and never has a station.
        LatheToolRecord reference = tool;
        reference.defined = true;
        reference.offset0 = reference.offset1 = 0;
        reference.station = 0;
        if (reference.name.empty()) reference.name = ReferenceTool().name;
        if (slot == reference) return kToolOk;
        slot = reference;
    } else {
        if (slot == tool) return kToolOk;
        slot = tool;
    }
    modified_ = true;
    return kToolOk;
}

// Shrinking drops the tools at the end and growing appends default records. The lower limit of 1
// protects the reference tool.
std::int32_t ToolLibraryServer::SetCount(int count)
{
    if (count < 1 || count > kLatheToolsMost) return kToolInvalidArg;
    std::lock_guard lock(lock_);
    if (static_cast<int>(tools_.size()) == count) return kToolOk;
    tools_.resize(static_cast<size_t>(count));
    modified_ = true;
    return kToolOk;
}

// The unit is only passed on to the editor; stored offsets and outlines are not converted.
void ToolLibraryServer::SetUnits(bool inch)
{
    std::lock_guard lock(lock_);
    inch_ = inch;
}

bool ToolLibraryServer::Inch() const
{
    std::lock_guard lock(lock_);
    return inch_;
}

void ToolLibraryServer::SetEditor(Editor editor)
{
    std::lock_guard lock(lock_);
    editor_ = std::move(editor);
}

std::int32_t ToolLibraryServer::Edit(int mode, void* owner, double position0, double position1, std::int16_t& result)
{
    Editor editor;
    bool inch = true;
    {
        std::lock_guard lock(lock_);
        // The editor is copied too, so replacing it during a run does not destroy the one at work.
        editor = editor_;
        inch = inch_;
    }
    if (!editor) return kToolFail;
    // The editor edits through Tool()/SetTool(): the lock must not be held while it runs.
    const int answer = editor(mode, owner, position0, position1, inch);
    // Kept within 16 bits, so an answer of 40000 comes back as 32767. Without an editor result is
    // not written.
    result = static_cast<std::int16_t>(std::clamp(answer, -32768, 32767));
    return kToolOk;
}

std::string ToolLibraryServer::DescriptionText(const LatheToolRecord& tool, int units)
{
    if (!tool.defined) return {};
    const bool mm = units == 1;
    // Offsets are kept in inches: 0.5 is shown as 12.700 mm or as 0.5000 in.
    const double factor = mm ? 25.4 : 1.0;
    char offsets[96];
    std::snprintf(offsets, sizeof offsets, "Offsets: Z %.*f  X %.*f %s", mm ? 3 : 4, tool.offset0 * factor, mm ? 3 : 4,
                  tool.offset1 * factor, mm ? "mm" : "in");
    std::string text = tool.description.empty() ? tool.name : tool.description;
    text += "\n";
    text += offsets;
    text += tool.station > 0 ? "\nStation " + std::to_string(tool.station) : std::string("\nNo station");
    text += tool.radiusCompensated ? ", nose radius compensated" : ", no radius compensation";
    return text;
}

bool ToolLibraryServer::Extents(const LatheToolRecord& tool, ToolExtents& out)
{
    if (tool.outline.empty()) return false;
    // Starts from the first point and not from zero, so an outline lying away from the tip does
    // not take in the origin.
    out = {tool.outline[0].x, tool.outline[0].y, tool.outline[0].x, tool.outline[0].y};
    for (const ToolPoint& p : tool.outline) {
        out.minX = std::min(out.minX, p.x);
        out.minY = std::min(out.minY, p.y);
        out.maxX = std::max(out.maxX, p.x);
        out.maxY = std::max(out.maxY, p.y);
    }
    return true;
}

void ToolLibraryServer::Draw(const LatheToolRecord& tool, ToolCanvas& canvas, int left, int top, int right, int bottom,
                             double scale)
{
    ToolExtents e;
    if (!tool.defined || !Extents(tool, e) || !std::isfinite(scale) || scale <= 0) return;
    // The middle of the outline goes to the middle of the rectangle. With x from 0 to 0.3, a scale
    // of 100 and a rectangle from 0 to 200, x = 0 lands at 100 - 15 = 85. Y is subtracted because
    // canvas rows grow downwards.
    const double centreX = (left + right) / 2.0, centreY = (top + bottom) / 2.0;
    const double midX = (e.minX + e.maxX) / 2, midY = (e.minY + e.maxY) / 2;
    const auto px = [&](double x) { return static_cast<int>(std::lround(centreX + (x - midX) * scale)); };
    const auto py = [&](double y) { return static_cast<int>(std::lround(centreY - (y - midY) * scale)); };
    // Beginning at the last point lets the loop draw the closing edge as its first line.
    canvas.moveTo(px(tool.outline.back().x), py(tool.outline.back().y));
    for (const ToolPoint& p : tool.outline) canvas.lineTo(px(p.x), py(p.y));
    // The tip.
    const int tipX = px(0), tipY = py(0);
    // The cross marks 0,0, which may lie outside the outline, as with a drawing whose points all
    // sit to one side.
    canvas.moveTo(tipX - 3, tipY);
    canvas.lineTo(tipX + 3, tipY);
    canvas.moveTo(tipX, tipY - 3);
    canvas.lineTo(tipX, tipY + 3);
}

std::string ToolLibraryServer::OutlineText(const std::vector<ToolPoint>& outline)
{
    // Stored text: the C locale's numbers whatever the desktop's.
    std::string text;
    for (const ToolPoint& p : outline) {
        if (!text.empty()) text += ' ';
        text += plat::FormatDouble(p.x) + "," + plat::FormatDouble(p.y);
    }
    return text;
}

// Reading stops at the first bad pair and keeps those before it: "0,0 0.3;1 0.2,0" gives the
// single point 0,0. Empty text gives an empty outline.
std::vector<ToolPoint> ToolLibraryServer::ParseOutline(const std::string& text)
{
    std::vector<ToolPoint> outline;
    std::istringstream in(text);
    for (std::string pair; in >> pair;) {
        ToolPoint p;
        char comma = 0;
        std::istringstream values(pair);
        if (!(values >> p.x >> comma >> p.y) || comma != ',' || !std::isfinite(p.x) || !std::isfinite(p.y)) break;
        outline.push_back(p);
    }
    return outline;
}
