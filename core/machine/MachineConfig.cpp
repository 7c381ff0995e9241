/*
 * Fills a machine context from its settings and writes back the part that changes in use. The
 * settings section is read first, since the axis count and the spindle section name found there
 * steer the later readers of axes, inputs and outputs, homing, coordinate systems, spindle and
 * offsets. Parsers turn setting text into numbers and put defaults or zeros where text is missing
 * or unreadable. Saving gathers all values into a list, applies it as one batch where the settings
 * have a file, and clears the offsets-changed flag only after success. Registration hands both
 * directions to the context extensions.
 */
#include "core/machine/MachineConfig.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "core/base/ProfileRoutines.h"
#include "core/base/GeomLib.h"
#include "core/context/MachineContext.h"
#include "core/context/MachineContextSetup.h"
#include "core/context/MachineSettingsReader.h"
#include "platform/Profile.h"
#include "platform/Trace.h"

namespace D = MachineDefaults;

namespace {

constexpr const char* kSettings = "Settings";
// A coordinate-system table far beyond any machine's is a damaged file, not a request for memory.
constexpr int kMaxCoordSystems = 255;

int GetInt(MachineContext* c, const char* section, const char* key, int fallback) {
    return ReadSettingInt(c, section, key, fallback);
}

double GetDouble(MachineContext* c, const char* section, const char* key, double fallback) {
    return ReadSettingDouble(c, section, key, fallback);
}

std::string GetText(MachineContext* c, const char* section, const char* key, const std::string& fallback = {}) {
    return ReadSettingString(c, section, key, fallback);
}

// Read as text and parsed here, so that hexadecimal values and full 32-bit masks are accepted. An
// empty text leads to the fallback.
long GetLong(MachineContext* c, const char* section, const char* key, long fallback) {
    return ParseSettingLong(GetText(c, section, key), fallback);
}

// The result has exactly count values, however many the text holds; the callers copy it whole into
// fixed arrays.
std::vector<double> GetDoubles(MachineContext* c, const char* section, const char* key, std::size_t count,
                               const char* fallback = "") {
    return ParseSettingDoubles(GetText(c, section, key, fallback), count);
}

std::string FormatDouble(double value) {
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
    return std::string(text, result.ptr);
}

std::string CutText(std::string text) {
    if (text.size() > D::kIoTextLength) text.resize(D::kIoTextLength);
    return text;
}

// The texts are filed under the mapped number, not the section's own. An empty text stores
// nothing, so it can't blank one that an earlier section gave the same number.
void StoreIoTexts(MachineContext* c, const char* section, int number, IoTexts& texts) {
    const std::string desc = CutText(GetText(c, section, "Desc"));
    const std::string on = CutText(GetText(c, section, "OnDesc"));
    const std::string off = CutText(GetText(c, section, "OffDesc"));
    if (!desc.empty()) texts.desc[number] = desc;
    if (!on.empty()) texts.onDesc[number] = on;
    if (!off.empty()) texts.offDesc[number] = off;
}

// The result is 1 to 4 whatever the file says, which the four-element vectors and the axis loops
// rely on. With MaxAxes() at 4, a request for 6 gives 4 and a request for 0 gives 1, each with a
// trace line.
int HeldAxisCount(int asked) {
    const int most = std::clamp(MaxAxes(), 1, 4);
    const int held = std::clamp(asked, 1, most);
    if (held != asked) plat::tracef("NumAxes %d is outside 1..%d; %d axes used\n", asked, most, held);
    return held;
}

// Must run before the other readers: it sets axisCount and spindleSection, which they use. The
// three counts go back as read, without limits; only the axis count kept in the context is
// clamped.
void ReadSettingsSection(MachineContext* c, int mode, int counts[3]) {
    const char* s = kSettings;
    GetInt(c, s, "Version", 0);
    // The description is rewritten for the mode before it is read, so a text left by the other
    // mode doesn't show.
    WriteSettingString(c, s, "Desc", mode ? D::kDescOnLine : D::kDescSimulation);
    c->description = GetText(c, s, "Desc", mode ? D::kDescOnLine : D::kDescSimulation);

    counts[0] = GetInt(c, s, "NumAxes", std::min(D::kNumAxes, MaxAxes()));
    counts[1] = GetInt(c, s, "NumInputs", D::kNumInputs);
    counts[2] = GetInt(c, s, "NumOutputs", D::kNumOutputs);
    c->axisCount = static_cast<uint8_t>(HeldAxisCount(counts[0]));
    c->minFeed = GetDouble(c, s, "MinFeed", D::kMinFeed);
    c->maxFeed = GetDouble(c, s, "MaxFeed", D::kMaxFeed);
    c->minDist = GetDouble(c, s, "MinDist", D::kMinDist);
    c->spindleSection = GetText(c, s, "SpindleType", D::kSpindleType);
    // A key that is present but empty also ends at the default; otherwise the spindle values would
    // be looked up in a section without a name.
    if (c->spindleSection.empty()) c->spindleSection = D::kSpindleType;

    // Three and four axes have separate quadrant tables under separate keys. The choice uses the
    // clamped axis count, not the one asked for.
    const bool four = c->axisCount >= 4;
    const std::vector<uint8_t> axes =
        ParseSettingBytes(GetText(c, s, four ? "QuadrantAxes4" : "QuadrantAxes", four ? D::kQuadrantAxes4 : D::kQuadrantAxes), 32);
    const std::vector<uint8_t> neg =
        ParseSettingBytes(GetText(c, s, four ? "QuadrantNeg4" : "QuadrantNeg", four ? D::kQuadrantNeg4 : D::kQuadrantNeg), 32);
    // Each value is a mask of the machine's axes: bits of axes it lacks mean nothing and are dropped.
    const auto ofAxes = [mask = static_cast<uint8_t>((1u << c->axisCount) - 1u)](uint8_t v) { return static_cast<uint8_t>(v & mask); };
    // With three axes the mask is (1 << 3) - 1 = 7, so a table value of 15 is stored as 7.
    std::transform(axes.begin(), axes.end(), c->quadrantAxes.begin(), ofAxes);
    std::transform(neg.begin(), neg.end(), c->quadrantNeg.begin(), ofAxes);

    c->motionCapacity = GetInt(c, s, "MaxMovesBuffered", D::kMaxMovesBuffered);
    c->maxArcRadiiDif = GetDouble(c, s, "MaxArcRadiiDif", D::kMaxArcRadiiDif);
    const std::vector<double> backlash = GetDoubles(c, s, "BacklashDist", c->axisCount);
    // Cleared first, so that axes beyond the count hold 0 and not a value from an earlier read.
    c->backlash = {};
    std::copy(backlash.begin(), backlash.end(), c->backlash.begin());
    c->backlashFeed = GetDouble(c, s, "BacklashFeed", D::kBacklashFeed);
    c->degreesPerUnit = GetInt(c, s, "DPI", D::kDpi);
    const double lFactor = GetDouble(c, s, "DefaultLFactor", D::kDefaultLFactor);
    // A factor of zero, or within a millionth of it, is kept as -1. Any other value, negative ones
    // included, passes unchanged.
    c->defaultLFactor = std::fabs(lFactor) <= 0.000001 ? -1 : lFactor;
    c->m6Retract = {GetDouble(c, s, "M6RetractDist", D::kM6RetractDist),
                    GetDouble(c, s, "M6RetractFeed", D::kM6RetractFeed)};
    // Any nonzero setting counts as 1, so the context holds only 0 or 1.
    c->units.store(GetInt(c, s, "Units", D::kUnits) ? 1 : 0);
    c->rapidFeed = GetDouble(c, s, "RapidFeed", D::kRapidFeed);
    c->linearFeed = GetDouble(c, s, "LinearFeed", D::kLinearFeed);
    c->defaultRunFeed = GetDouble(c, s, "DefaultRunFeed", D::kDefaultRunFeed);
    // Bits outside kFlagsKept are dropped on reading, whatever the file holds; Flags2 below is
    // taken whole.
    c->flags.store(static_cast<uint32_t>(GetLong(c, s, "Flags", D::kFlags)) & D::kFlagsKept);
    c->flags2.store(static_cast<uint32_t>(GetLong(c, s, "Flags2", D::kFlags2)));
    // EnableATC alone decides the tool changer bit. The same bit in Capabilities is removed first,
    // so it can't turn the changer on by itself.
    uint32_t caps = static_cast<uint32_t>(GetLong(c, s, "Capabilities", D::kCapabilities)) & ~uint32_t{kCapToolChanger};
    if (GetInt(c, s, "EnableATC", D::kEnableAtc)) caps |= kCapToolChanger;
    c->capabilities = caps;
    c->ioCapabilities = static_cast<uint8_t>(GetLong(c, s, "IOCapabilities", D::kIoCapabilities));
}

void ReadAxes(MachineContext* c) {
    for (int d = 0; d < c->axisCount; ++d) {
        const std::string name = NumberedName("Axis%d", d);
        const char* section = name.c_str();
        AxisRecord& axis = c->axes[d];
        axis.index = static_cast<uint8_t>(d);
        axis.bit = static_cast<uint8_t>(1u << d);
        const std::string id = GetText(c, section, "ID");
        // Only the first character of ID counts; an empty one gives the default letter for that
        // axis.
        axis.letter = static_cast<uint8_t>(id.empty() ? DefaultAxisLetter(d) : id[0]);
        // Without a setting, only axis 0 homes in the negative direction.
        axis.homeNegDir = GetInt(c, section, "HomeNegDir", d == 0 ? 1 : 0);
        axis.stroke = GetDouble(c, section, "Stroke", D::kStroke);
        axis.position.store(GetDouble(c, section, "Pos", D::kAxisPos));
        // The default limits span one stroke from the home end, so the stroke and the homing
        // direction have to be read first. A stroke of 10 gives 0 to 10 for an axis homing
        // negative, and -10 to 0 for the others.
        axis.softLimitNeg = GetDouble(c, section, "SoftLimNeg", axis.homeNegDir ? 0 : -axis.stroke);
        axis.softLimitPos = GetDouble(c, section, "SoftLimPos", axis.homeNegDir ? axis.stroke : 0);
    }
}

// Builds the lists and bit sets in locals and moves them into the context at the end, so the
// settings are read without holding the I/O lock.
void ReadInputsAndOutputs(MachineContext* c, int inputs, int outputs) {
    std::vector<InputEntry> inputEntries;
    std::vector<OutputEntry> outputEntries;
    IoTexts inputTexts, outputTexts;
    BitSet256 validIn, validOut;
    for (int d = 0; d < inputs; ++d) {
        const std::string name = NumberedName("INPUT%d", d);
        // An ignored section adds no entry, text or valid bit. Its number can still become valid
        // through the ValidIN or ValidOUT lists.
        if (GetInt(c, name.c_str(), "Ignore", 0)) continue;
        InputEntry entry;
        // MapTo separates the section from the number it stands for: INPUT3 with MapTo=10 marks
        // input 10 valid and files its texts under 10. Without the key, the section's own number
        // is used.
        entry.number = GetInt(c, name.c_str(), "MapTo", d);
        entry.button = static_cast<int16_t>(GetInt(c, name.c_str(), "TBBtn", d));
        validIn.SetBit(entry.number, true);
        StoreIoTexts(c, name.c_str(), entry.number, inputTexts);
        inputEntries.push_back(entry);
    }
    for (int d = 0; d < outputs; ++d) {
        const std::string name = NumberedName("OUTPUT%d", d);
        if (GetInt(c, name.c_str(), "Ignore", 0)) continue;
        OutputEntry entry;
        entry.number = GetInt(c, name.c_str(), "MapTo", d);
        entry.button = static_cast<int16_t>(GetInt(c, name.c_str(), "TBBtn", d));
        entry.controlInput = GetInt(c, name.c_str(), "ControlInput", 0);
        validOut.SetBit(entry.number, true);
        StoreIoTexts(c, name.c_str(), entry.number, outputTexts);
        outputEntries.push_back(entry);
    }
    // The lists add to the bits set by the sections above; they don't replace them.
    ReadBitList(c, "ValidIN", validIn);
    ReadBitList(c, "ValidOUT", validOut);

    c->inputEntries = std::move(inputEntries);
    c->outputEntries = std::move(outputEntries);
    c->inputTexts = std::move(inputTexts);
    c->outputTexts = std::move(outputTexts);
    std::lock_guard<std::mutex> guard(c->ioLock);
    for (int n = 0; n < 256; ++n) {
        // Bits are only added. A number that was valid in the context before this read stays
        // valid.
        if (validIn.TestBit(n)) c->inputs.valid.SetBit(n, true);
        if (validOut.TestBit(n)) c->outputs.valid.SetBit(n, true);
    }
}

void ReadHoming(MachineContext* c) {
    const char* h = "Homing";
    // The position in this list is the index in homingValues and in the defaults, so a new key or
    // another order must be matched in both.
    const char* keys[] = {"FeedIn1", "FeedOut1", "FeedIn2", "FeedOut2", "RetractDist1", "Retract2"};
    for (int i = 0; i < 6; ++i) c->homingValues[i] = GetDouble(c, h, keys[i], D::kHomingValues[i]);
    // An order supplied by the context extensions replaces the built-in default, but a setting in
    // the file is asked for before either.
    const char* order = GetContextExtensions().homingOrder;
    c->homingOrder = ParseSettingBytes(GetText(c, h, "Order", order ? order : D::kHomingOrder), c->axisCount);
    const std::vector<double> ref = GetDoubles(c, h, "RefPtPos", c->axisCount);
    c->refPointPos = {};
    std::copy(ref.begin(), ref.end(), c->refPointPos.begin());
    c->refPointTol = GetDouble(c, h, "RefPtTol", D::kRefPtTol);
    c->refDelayMs = GetInt(c, h, "RefptDelay", D::kRefptDelay);
}

// The count must not exceed four, the size of the result; callers pass axisCount, which is held to
// that. Elements beyond the count are 0.
Vector4 GetVector4(MachineContext* c, const char* section, const char* key, int count) {
    const std::vector<double> values = GetDoubles(c, section, key, static_cast<std::size_t>(count));
    Vector4 out{};
    std::copy(values.begin(), values.end(), out.begin());
    return out;
}

void ReadCoordSystems(MachineContext* c) {
    const char* cs = "CoordSys";
    const int current = GetInt(c, cs, "Current", D::kCurrentCoordSys);
    const int asked = GetInt(c, cs, "NumCoordSys", D::kNumCoordSys);
    const int count = std::clamp(asked, 0, kMaxCoordSystems);
    if (count != asked) plat::tracef("NumCoordSys %d is outside 0..%d; %d used\n", asked, kMaxCoordSystems, count);
    c->coordSystemCount = count;
    // Rows are numbered from 1 like the CS keys, so the table has one row more than the count, and
    // row 0 stays all zero. A request for 300 systems gives 255 and a table of 256 rows.
    c->coordSystems.assign(static_cast<std::size_t>(count) + 1, Vector4{});
    for (int row = 1; row <= count; ++row) {
        c->coordSystems[row] = GetVector4(c, cs, NumberedName("CS%d", row).c_str(), c->axisCount);
    }
    // Clamped so that it can always index the table: a current system of 9 with six systems
    // becomes 6, and a negative one becomes 0.
    c->currentCoordSystem.store(std::clamp(current, 0, count));
    c->activeOffset = GetVector4(c, cs, "MachineOffset", c->axisCount);
    c->g92Offset = GetVector4(c, cs, "G92Offset", c->axisCount);
}

// Reads from the section named by SpindleType, so each spindle type keeps its own speeds and
// delays in the file.
void ReadSpindle(MachineContext* c) {
    const char* sp = c->spindleSection.c_str();
    c->spindleSpeed = GetDouble(c, sp, "Speed", D::kSpindleSpeed);
    c->maxSpindleSpeed = GetInt(c, sp, "MaxSpindleSpeed", D::kMaxSpindleSpeedContext);
    c->minSpindleSpeed = GetInt(c, sp, "MinSpindleSpeed", D::kMinSpindleSpeed);
    c->cycleDelayMs = GetInt(c, sp, "CycleDelay", D::kCycleDelay);
    c->spinUpTimeMs = GetInt(c, sp, "SpinUpTime", D::kSpinUpTime);
}

void ReadOffsets(MachineContext* c) {
    c->lengthOffsets.assign(D::kLengthRegisters, 0.0);
    // Register 0 has no key and stays 0. A register missing from the file reads as 0, which is why
    // saving may leave out the zero ones.
    for (int i = 1; i < D::kLengthRegisters; ++i) {
        c->lengthOffsets[i] = GetDouble(c, "Offsets", NumberedName("Offset%d", i).c_str(), 0);
    }
}

int ReadDescription(MachineContext* context) {
    // Controller type 3 is the simulated one and gets mode 0, which selects the simulation
    // description.
    ReadMachineConfig(context, context->controllerType == 3 ? 0 : 1);
    // The set-up goes on with what was read either way.
    return 1;
}

}  // namespace

// Base 0 lets the prefix choose the notation: "0x10" is 16, "010" is octal 8 and "10" is ten. Text
// after the number is ignored, so "12 mm" gives 12; text without a leading number gives the
// fallback.
long ParseSettingLong(const std::string& text, long fallback) {
    const char* begin = text.c_str();
    while (*begin == ' ' || *begin == '\t') ++begin;
    if (*begin == 0) return fallback;
    char* end = nullptr;
    // Parsed as 64 bits and then narrowed. Where long has 32 bits, a mask such as 0xFFFFFFFF keeps
    // its bits this way, while strtol would stop at 0x7FFFFFFF.
    const long long value = std::strtoll(begin, &end, 0);
    if (end == begin) return fallback;
    return static_cast<long>(value);
}

// Spaces, tabs and commas separate the values. Reading stops at the first text that is no number
// and the rest stay 0: "1.5, 2 x 3" with a count of 4 gives 1.5, 2, 0, 0.
std::vector<double> ParseSettingDoubles(const std::string& text, std::size_t count) {
    std::vector<double> out(count, 0.0);
    const char* p = text.c_str();
    for (std::size_t i = 0; i < count; ++i) {
        while (*p == ' ' || *p == '\t' || *p == ',') ++p;
        if (*p == 0) break;
        char* end = nullptr;
        const double v = std::strtod(p, &end);
        if (end == p) break;
        // strtod also accepts "nan" and "inf", and overflows to infinity; such a value becomes 0,
        // so it can't spread through later arithmetic.
        out[i] = std::isfinite(v) ? v : 0.0;
        p = end;
    }
    return out;
}

// Any character that is not a digit merely separates, so signs and ranges have no meaning: "1-3"
// gives 1 and 3, without 2. Base 0 applies as in ParseSettingLong.
std::vector<long> ParseSettingNumbers(const std::string& text) {
    std::vector<long> out;
    const char* p = text.c_str();
    while (*p) {
        if (!std::isdigit(static_cast<unsigned char>(*p))) {
            ++p;
            continue;
        }
        char* end = nullptr;
        const unsigned long long v = std::strtoull(p, &end, 0);
        // Capped at the largest 32-bit signed value, so the later conversion to int can't turn a
        // huge number negative.
        out.push_back(static_cast<long>(std::min<unsigned long long>(v, 0x7fffffff)));
        p = end > p ? end : p + 1;
    }
    return out;
}

// Separators and the stop at unreadable text are as in ParseSettingDoubles, but the numbers are
// always decimal: "010" is 10 here.
std::vector<uint8_t> ParseSettingBytes(const std::string& text, std::size_t count) {
    std::vector<uint8_t> out(count, 0);
    const char* p = text.c_str();
    for (std::size_t i = 0; i < count; ++i) {
        while (*p == ' ' || *p == '\t' || *p == ',') ++p;
        if (*p == 0) break;
        char* end = nullptr;
        const long v = std::strtol(p, &end, 10);
        if (end == p) break;
        // Only the low eight bits are kept: 257 is stored as 1.
        out[i] = static_cast<uint8_t>(v);
        p = end;
    }
    return out;
}

// The counterpart of ParseSettingDoubles: values separated by one space, each rounded as
// FormatDouble does.
std::string FormatSettingDoubles(const double* values, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        if (i) out += ' ';
        out += FormatDouble(values[i]);
    }
    return out;
}

// Long lists are split over numbered keys, such as ValidIN0 and ValidIN1. The first empty or
// missing key ends the list, so keys after a gap in the numbering are not read. Bits already in
// the set stay.
void ReadBitList(MachineContext* context, const char* prefix, BitSet256& set) {
    for (int k = 0;; ++k) {
        const std::string text = GetText(context, kSettings, (prefix + std::to_string(k)).c_str());
        if (text.empty()) break;
        for (long n : ParseSettingNumbers(text)) set.SetBit(static_cast<int>(n), true);
    }
}

// Only the four listed divisors pass; any other value, 0 included, becomes the default.
long NormalizeClockDivisor(long value) {
    return value == 16 || value == 32 || value == 64 || value == 128 ? value : D::kClockDivisor;
}

int ClampRampUpdateRate(int value) { return std::clamp(value, D::kRampUpdateRateMin, D::kRampUpdateRateMax); }

int ReadMachineConfig(MachineContext* context, int mode) {
    int counts[3];
    ReadSettingsSection(context, mode, counts);
    // A machine without inputs or without outputs ends the read with 0. The settings section is in
    // the context by then, while axes, homing, coordinate systems, spindle and offsets are
    // untouched.
    if (counts[1] <= 0 || counts[2] <= 0) return 0;

    ReadAxes(context);
    // Capped at 256, the number of bits a set holds; this also keeps a damaged count from causing
    // an endless run of lookups.
    ReadInputsAndOutputs(context, std::min(counts[1], 256), std::min(counts[2], 256));
    ReadHoming(context);
    ReadCoordSystems(context);
    ReadSpindle(context);
    ReadOffsets(context);
    // The whole word is replaced, including the bit that marks changed offsets.
    context->extraFlags.store(static_cast<uint32_t>(GetLong(context, kSettings, "ExtraFlags", D::kExtraFlags)));
    return 1;
}

namespace {

// Holds its own copies of the strings, so the list doesn't depend on the temporary section names
// it is built from.
struct SettingWrite {
    std::string section, key, value;
};

// Takes the context's values into a list before anything is written, so both ways of saving write
// the same set. Only the axes in use are included.
std::vector<SettingWrite> SettingsToSave(MachineContext* c, bool withOffsets) {
    std::vector<SettingWrite> w;
    const std::size_t n = c->axisCount;
    const char* s = kSettings;
    w.push_back({s, "Version", std::to_string(D::kVersionWritten)});
    w.push_back({s, "BacklashDist", FormatSettingDoubles(c->backlash.data(), n)});
    w.push_back({s, "BacklashFeed", FormatDouble(c->backlashFeed)});
    w.push_back({s, "Units", std::to_string(c->units.load())});
    w.push_back({s, "LinearFeed", FormatDouble(c->linearFeed)});
    // Written as an unsigned decimal. ParseSettingLong takes it back in full, even with the top
    // bit set.
    w.push_back({s, "Flags", std::to_string(c->flags.load())});
    w.push_back({s, "Flags2", std::to_string(c->flags2.load())});
    for (std::size_t d = 0; d < n; ++d) {
        const std::string section = NumberedName("Axis%d", static_cast<int>(d));
        w.push_back({section, "Pos", FormatDouble(c->axes[d].position.load())});
        w.push_back({section, "SoftLimNeg", FormatDouble(c->axes[d].softLimitNeg)});
        w.push_back({section, "SoftLimPos", FormatDouble(c->axes[d].softLimitPos)});
    }
    w.push_back({"CoordSys", "Current", std::to_string(c->currentCoordSystem.load())});
    // Bounded by the table as well as by the count, so a count changed without resizing the table
    // can't read past its end.
    for (int row = 1; row <= c->coordSystemCount && row < static_cast<int>(c->coordSystems.size()); ++row) {
        w.push_back({"CoordSys", NumberedName("CS%d", row), FormatSettingDoubles(c->coordSystems[row].data(), n)});
    }
    w.push_back({"CoordSys", "MachineOffset", FormatSettingDoubles(c->activeOffset.data(), n)});
    w.push_back({"CoordSys", "G92Offset", FormatSettingDoubles(c->g92Offset.data(), n)});
    w.push_back({c->spindleSection, "Speed", FormatDouble(c->spindleSpeed)});
    if (withOffsets) {
        const double tolerance = GetTolerance();
        for (std::size_t i = 1; i < c->lengthOffsets.size(); ++i) {
            // Registers within the tolerance of zero are skipped, since a missing key reads back
            // as 0.
            if (std::fabs(c->lengthOffsets[i]) <= tolerance) continue;
            w.push_back({"Offsets", NumberedName("Offset%d", static_cast<int>(i)), FormatDouble(c->lengthOffsets[i])});
        }
    }
    return w;
}

}  // namespace

// Returns 1 only when all writes succeeded. The offsets are included only when flagged as changed,
// so an ordinary save leaves that section alone.
int SaveMachineSettings(MachineContext* context) {
    const bool withOffsets = (context->extraFlags.load() & kExtraOffsetsChanged) != 0;
    const std::vector<SettingWrite> writes = SettingsToSave(context, withOffsets);

    bool written = true;
    plat::Profile* file = context->settings ? context->settings->File() : nullptr;
    if (file) {
        // One update of the file: a crash never leaves old offsets beside new positions, nor a
        // half-emptied [Offsets] section.
        plat::ProfileBatch batch;
        // The old keys go first in the batch, so a register that has returned to zero, and so has
        // no new line, disappears from the file.
        if (withOffsets) {
            for (const std::string& key : file->KeyNames("Offsets")) batch.DeleteKey("Offsets", key);
        }
        for (const SettingWrite& w : writes) batch.WriteString(w.section, w.key, w.value);
        written = file->Apply(batch);
    } else if (context->settings) {
        for (const SettingWrite& w : writes) {
            // The write stands before the && so that it runs even after an earlier failure: one
            // bad key doesn't stop the rest, but the result still reports it.
            written = WriteSettingString(context, w.section.c_str(), w.key.c_str(), w.value) && written;
        }
    } else {
        written = false;
    }
    // Slot 41 follows every write (its answer is not used): the tool changer warns there about an
    // unsafe state.
    if (context->hooks && context->hooks->internal41) context->hooks->internal41(context, 0, 0);
    if (!written) {
        plat::tracef("Machine settings could not be written\n");
        return 0;
    }
    // Cleared only after success: after a failed save the flag remains and the next save tries the
    // offsets again. The other bits are not touched.
    if (withOffsets) context->extraFlags.fetch_and(~kExtraOffsetsChanged);
    return 1;
}

// Installs the reader and the writer in the shared extensions. It has to run before a context is
// set up or saved through those pointers.
void RegisterMachineConfig() {
    ContextExtensions& ext = GetContextExtensions();
    ext.readMachineDescription = ReadDescription;
    ext.writeMachineSettings = SaveMachineSettings;
}
