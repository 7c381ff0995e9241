/*
 * Shows process values on gauge models by finding tagged child clumps and changing their joints,
 * colours, textures and visibility. A host line is parsed into a ProcessGaugeRecord, or a blank
 * record is made for a new gauge, and both go through DrawProcessGauge, which picks the drawing
 * routine by type name. Values are made finite and held to a range before they reach a joint or
 * colour. Most poses are set outright from the record, but valve handles and the stirrer advance
 * with each draw.
 */
#include "sim3d/CellSim/cim/ProcessGauges.h"

#include "sim3d/CellSim/cim/CimState.h"

#include "sim3d/engine/CommandScanner.h"
#include "sim3d/engine/ObjectFinder.h"
#include "sim3d/engine/SimContext.h"
#include "sim3d/engine/World.h"
#include "sim3d/engine/WyObjectData.h"

#include "gfx/Clump.h"
#include "gfx/Texture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace sim3d {

namespace {

constexpr double kGaugeDegToRad = std::numbers::pi / 180.0;

// A finiteOrZero value, 0 for NaN and infinities (host records are outside input).
double finiteOrZero(double v)
{
    return std::isfinite(v) ? v : 0.0;
}

// Held to a million either way, so that a wild value still gives a finite float for a matrix.
float gaugeReal(double v)
{
    return float(std::clamp(finiteOrZero(v), -1e6, 1e6));
}

// Collects the outcome of many lookups in one flag: a drawing routine goes on past a missing part,
// since the pose and colour helpers accept null, and returns ok at the end.
class GaugeParts {
public:
    explicit GaugeParts(gfx::Clump& g) : gauge_(g) {}
    // The part with the tag below the gauge (or below `in`); records a miss.
    gfx::Clump* at(int tag, gfx::Clump* in = nullptr)
    {
        // A null `in` means the whole gauge, also when it comes from a failed outer lookup; ok is
        // already false by then. The search begins at the children, so a tag on the starting clump
        // itself is not matched.
        gfx::Clump* from = in ? in : &gauge_;
        gfx::Clump* p = nullptr;
        if (from) {
            for (int i = 0; i < from->childCount() && !p; ++i) p = from->child(i)->findTagged(tag);
        }
        if (!p) ok = false;
        return p;
    }
    bool ok = true;

private:
    gfx::Clump& gauge_;
};

void gaugeRed(gfx::Clump* part, double red)
{
    if (!part) return;
    part->forEachPolygon([&](gfx::Polygon& p) { p.color.r = float(red); });
}

void gaugeValue(gfx::Clump* part, double v)
{
    // Maps 0 to 100 onto red 0.2 to 0.8, so 50 gives 0.5.
    gaugeRed(part, 0.2 + 0.6 * std::clamp(finiteOrZero(v), 0.0, 100.0) / 100.0);
}

void gaugePose(gfx::Clump* part, gfx::Vec3 t)
{
    if (part) part->setJoint(gfx::Matrix::translation(t));
}

void gaugePoseScaled(gfx::Clump* part, gfx::Vec3 t, gfx::Vec3 s)
{
    if (!part) return;
    gfx::Matrix m = gfx::Matrix::translation(t);
    m.scale(s, gfx::Combine::Precat);
    part->setJoint(m);
}

void gaugeTurn(gfx::Clump* part, gfx::Vec3 axis, double degrees)
{
    if (part) part->setJoint(gfx::Matrix::rotation(axis, gaugeReal(degrees)));
}

// The tank column, the float and the float arm (levels are held to the tank's 0 to 340).
void drawTank(GaugeParts& g, double level)
{
    const double L = std::clamp(finiteOrZero(level), 0.0, 340.0);
    // Part 100 grows from scale 1 at level 0, and part 101 shrinks as it does. At level 170 the
    // scales are 0.171 / 0.001 = 171 and 0.149 / 0.319 = 0.467, and both parts sit at y 0.085.
    gaugePoseScaled(g.at(100), {0, gaugeReal(L / 2000), 0}, {1, gaugeReal((L / 1000 + 0.001) / 0.001), 1});
    gaugePoseScaled(g.at(101), {0, gaugeReal(L / 2000), 0}, {1, gaugeReal((0.319 - L / 1000) / 0.319), 1});
    // Falls from 1 at level 0 to 0.146 at 300, and is still positive (about 0.032) at the upper
    // limit of 340.
    const float floatScale = gaugeReal((1 - L / 300) * 0.854 + 0.146);
    gaugePoseScaled(g.at(6), {0, gaugeReal(0.005 * L / 300), 0}, {1, floatScale, 1});
    gaugePoseScaled(g.at(5), {0, gaugeReal(0.005 * L / 300), 0}, {1, floatScale, 1});
    const double K = FloatArmAngle(L);
    gfx::Clump* arm = g.at(109);
    gaugeTurn(arm, {0, 0, 1}, K);
    // Turned back by the same angle, so this part keeps its orientation while the arm that carries
    // it swings.
    gaugeTurn(g.at(1, arm), {0, 0, 1}, -K);
    gaugeTurn(g.at(110), {0, 0, 1}, K);
}

// A valve handle and its stream: the handle turns while there is flow; the stream shows when the
// flow reaches its threshold.
void drawStream(GaugeParts& g, int tag, double flow, double threshold, double level, bool initial)
{
    gfx::Clump* valve = g.at(tag);
    gfx::Clump* handle = g.at(1, valve);
    gfx::Clump* stream = g.at(2, valve);
    // Adds 20 degrees to the present joint instead of replacing it, so the handle moves on with
    // each draw that has flow.
    if (handle && finiteOrZero(flow) != 0 && !initial) handle->transformJoint(gfx::Matrix::rotation({0, 1, 0}, 20), gfx::Combine::Postcat);
    if (!stream) return;
    if (initial || finiteOrZero(threshold) > finiteOrZero(flow)) {
        stream->setState(gfx::kClumpOff);
        return;
    }
    // Held to 285 so that the height scale (285 - L) / 285 ends at 0 and can't turn negative. Flow
    // sets the width: 50 gives 0.5.
    const double L = std::clamp(finiteOrZero(level), 0.0, 285.0);
    gaugePoseScaled(stream, {0, gaugeReal(L / 1000), 0}, {gaugeReal(flow / 100), gaugeReal((285 - L) / 285), gaugeReal(flow / 100)});
    stream->setState(gfx::kClumpOn);
}

void drawAlarm(GaugeParts& g, bool alarm)
{
    gfx::Clump* lamp = g.at(107);
    gaugeRed(lamp, alarm ? 0.8 : 0.4);
    gaugePose(lamp, alarm ? gfx::Vec3{0, 0, -0.005f} : gfx::Vec3{});
}

void drawDigits(GaugeParts& g, const char (&text)[24])
{
    // Four fields of five characters use the first 20 bytes of the text. For k = 1 and c = 2 the
    // field tag is 300, the character tag 303 and the byte text[7].
    for (int k = 0; k < 4; ++k) {
        gfx::Clump* field = g.at(200 + 100 * k);
        for (int c = 0; c < 5; ++c) {
            gfx::Clump* ch = g.at(201 + 100 * k + c, field);
            if (!ch) continue;
            const char chr = text[k * 5 + c];
            const std::string file = chr == '*' || chr == '\0' || chr == ' ' ? "SPACE.BMP" : std::string(1, chr) + ".BMP";
            gfx::TexturePtr tex = gfx::Texture::load(file);
            // Without a face tagged 1 or a loaded texture the character keeps its old picture, and
            // this doesn't clear ok.
            if (int face = ch->polygonTagged(1); face && tex) ch->editPolygon(face).texture = tex;
        }
    }
}

bool drawLevelFlow(gfx::Clump& gauge, const ProcessGaugeRecord& r)
{
    GaugeParts g(gauge);
    const bool initial = r.initial != 0;
    drawDigits(g, r.text);
    drawTank(g, r.R(4));
    // Valve 111 is passed false for `initial`, so its stream follows flow and threshold even on a
    // fresh gauge, while valve 112 stays shut until values arrive.
    drawStream(g, 111, r.R(6), r.R(7), r.R(4), false);
    drawStream(g, 112, r.R(8), r.R(9), r.R(4), initial);
    // Three degrees per unit: 100 turns the part by -300 degrees.
    gaugeTurn(g.at(102), {0, 0, 1}, -3 * std::clamp(finiteOrZero(r.R(8)), 0.0, 100.0));
    gaugeValue(g.at(104), r.R(3));
    gaugeValue(g.at(105), r.R(6));
    gaugeValue(g.at(103), initial ? 0 : r.R(8));
    gaugeRed(g.at(106), initial ? 0.2 : 0.8);
    gaugeTurn(g.at(108), {0, 0, 1}, initial ? 0 : 120);
    drawAlarm(g, r.alarm != 0);
    return g.ok;
}

bool drawTemper(gfx::Clump& gauge, const ProcessGaugeRecord& r)
{
    GaugeParts g(gauge);
    const bool initial = r.initial != 0;
    const double L = std::clamp(finiteOrZero(r.R(4)), 0.0, 340.0);
    const double heater = std::clamp(finiteOrZero(r.R(14)), 0.0, 100.0);
    drawTank(g, L);
    drawAlarm(g, r.alarm != 0);
    gfx::Clump* bar = g.at(500);
    gaugePose(g.at(505, bar), {0, gaugeReal(-0.0001 * heater), 0});
    // At heater 50 the bar has half its height and sits at y 0.03; at 100 it has full height at y
    // 0.
    gaugePoseScaled(g.at(507, bar), {0, gaugeReal(0.06 - 0.06 * heater / 100), 0}, {1, gaugeReal(heater / 100), 1});
    gfx::Clump* glow = g.at(1, g.at(112));
    gfx::Clump* stirrer = g.at(304, g.at(300));
    gfx::Clump* crank = g.at(210, g.at(200));
    // Without heat the phase is not advanced, so stirrer and crank stop where they are and go on
    // from there later.
    if (heater == 0 || initial) {
        if (glow) glow->setState(gfx::kClumpOff);
    } else {
        // The phase is shared by all gauges and moves 5 degrees per draw, so 72 heated draws make
        // a full turn.
        int& phase = cimShared().stirrerPhase;
        phase = (phase + 5) % 360;
        const double Lg = std::min(L, 285.0);
        gaugePoseScaled(glow, {0, gaugeReal(Lg / 1000), 0}, {gaugeReal(heater / 100), gaugeReal((285 - Lg) / 285), gaugeReal(heater / 100)});
        if (glow) glow->setState(gfx::kClumpOn);
        gaugeTurn(stirrer, {0, 0, 1}, phase);
        gaugeTurn(crank, {1, 0, 0}, phase);
        const double fr = (phase - 180) * kGaugeDegToRad;
        // Six parts sit 60 degrees apart, each moved out by D along its own direction. The root
        // stays real because s is at most 0.01, below 0.043. At phase 180, fr is 0, and k = 0
        // gives D = 0.01 + 0.043 - 0.033 = 0.02.
        for (int k = 0; k < 6; ++k) {
            const double a = 60.0 * k * kGaugeDegToRad;
            const double c = (k == 0 || k == 3) ? 0.033 : 0.032;
            const double s = 0.01 * std::sin(fr);
            const double D = 0.01 * std::cos(fr + a) + std::sqrt(0.043 * 0.043 - s * s) - c;
            gaugePose(g.at(211 + k, crank), {0, gaugeReal(-D * std::sin(a)), gaugeReal(D * std::cos(a))});
        }
    }
    drawStream(g, 111, r.R(8), r.R(9), L, initial);
    gaugeTurn(g.at(102), {0, 0, 1}, -3 * std::clamp(finiteOrZero(r.R(8)), 0.0, 100.0));
    gaugeValue(g.at(103), initial ? 0 : r.R(8));
    gaugeValue(g.at(104), initial ? 0 : heater);
    gaugeValue(g.at(113), initial ? 0 : r.R(12));
    gaugeValue(g.at(9), initial ? 0 : r.R(12));
    gaugeRed(g.at(105), heater != 0 && !initial ? 0.8 : 0.2);
    gaugeRed(g.at(106), initial ? 0.2 : 0.8);
    gaugeTurn(g.at(108), {0, 0, 1}, initial ? 0 : 120);
    return g.ok;
}

bool drawPressure(gfx::Clump& gauge, const ProcessGaugeRecord& r)
{
    GaugeParts g(gauge);
    const bool initial = r.initial != 0;
    const double P = std::clamp(finiteOrZero(r.R(18)), -1000.0, 1000.0);
    // A constant share added to the pistons and the dial once values have arrived: with P = 0 the
    // dial already stands at -60 degrees, and with P = 100 at -300.
    const double B = initial ? 0 : 0.2;
    gaugePose(g.at(10, g.at(100)), {0, gaugeReal(0.0003 * P), 0});
    gfx::Clump* piston = g.at(109);
    gaugePose(g.at(10, piston), {0, gaugeReal(-0.01 * B - 0.00008 * P), 0});
    gaugePose(g.at(5, piston), {0, gaugeReal(-0.005 * B - 0.00004 * P), 0});
    gaugeTurn(g.at(1, g.at(103)), {0, 0, 1}, -300 * B - 2.4 * P);
    gaugeTurn(g.at(1, g.at(101)), {0, 0, 1}, -300 * finiteOrZero(r.R(16)));
    gaugeTurn(g.at(1, g.at(102)), {0, 0, 1}, -300 * finiteOrZero(r.R(15)));
    for (auto [tag, value] : {std::pair{106, r.R(19)}, std::pair{105, r.R(20)}}) {
        gfx::Clump* meter = g.at(tag);
        // Full scale is 2.5 for -300 degrees, so a value of 2 turns the needle by -240.
        gaugeTurn(g.at(1, meter), {0, 0, 1}, -300 * finiteOrZero(value) / 2.5);
        gaugePose(g.at(5, meter), {0, gaugeReal(-0.006 * finiteOrZero(value) / 2.5), 0});
    }
    gaugeRed(g.at(117), r.alarm ? 0.7 : 0.2);
    gaugeRed(g.at(114), initial ? 0.2 : 0.7);
    gaugeRed(g.at(113), 0.2 + 0.5 * std::clamp(P, 0.0, 100.0) / 100);
    gaugeTurn(g.at(166), {0, 0, 1}, initial ? 0 : 120);
    const double r15 = finiteOrZero(r.R(15)), r16 = finiteOrZero(r.R(16));
    // Moves only while R(15) exceeds R(16): 1.0 against 0.5 lifts it by 0.035. Otherwise it
    // returns to rest.
    gaugePose(g.at(5, g.at(104)), r15 > r16 ? gfx::Vec3{0, gaugeReal(0.07 * (r15 - r16)), 0} : gfx::Vec3{});
    return g.ok;
}

void gaugeSetText(char (&field)[32], std::string_view text)
{
    std::memset(field, 0, sizeof field);
    // At most 31 bytes are copied into the cleared field, so it always ends in a zero; longer text
    // is cut.
    std::memcpy(field, text.data(), std::min<std::size_t>(text.size(), 31));
}

std::string_view gaugeFieldText(const char (&field)[32])
{
    // The length is bounded by the field, so a name that fills all 32 bytes without a final zero
    // is still read within its array.
    return std::string_view(field, strnlen(field, 32));
}

}  // namespace

// Constant up to level 65, then an arcsine: 170 gives 90 degrees and 340 gives 0. Just above 65
// the curve starts near 128.1, so the arm hardly jumps. The clamp keeps the arcsine's argument
// from going below -1.
double FloatArmAngle(double level)
{
    const double L = std::clamp(finiteOrZero(level), 0.0, 340.0);
    if (L <= 65) return 128;
    return std::asin((170 - L) / 170) / kGaugeDegToRad + 90;
}

int StirrerPhase()
{
    return cimShared().stirrerPhase;
}

// Clears just the values that belong to the record's type and marks it initial, which the drawing
// routines show as idle. A record of another type is left unchanged, flags included.
void InitProcessGauge(ProcessGaugeRecord& r)
{
    const std::string_view type = gaugeFieldText(r.typeName);
    if (type == "LEVELFLOW") {
        std::memset(r.text, '*', 20);
        for (int i = 1; i <= 9; ++i) r.R(i) = 0;
    } else if (type == "TEMPER") {
        for (int i = 10; i <= 14; ++i) r.R(i) = 0;
        r.R(4) = r.R(8) = r.R(9) = 0;
    } else if (type == "PRESSURE") {
        for (int i = 15; i <= 20; ++i) r.R(i) = 0;
    } else {
        return;
    }
    r.initial = 1;
    r.alarm = 0;
}

int DrawProcessGauge(SimContext& ctx, const ProcessGaugeRecord& r)
{
    // A handle in the record is used first; the internal id is looked up only without one.
    gfx::Clump* gauge = r.clump ? gfx::Clump::fromHandle(r.clump) : FindObjectByIntId(ctx, r.intId);
    if (!gauge) return 0;
    const std::string_view type = gaugeFieldText(r.typeName);
    bool ok = false;
    if (type == "LEVELFLOW")
        ok = drawLevelFlow(*gauge, r);
    else if (type == "PRESSURE")
        ok = drawPressure(*gauge, r);
    else if (type == "TEMPER")
        ok = drawTemper(*gauge, r);
    // Parts that were found have already been changed at this point; a missing one, or an unknown
    // type, only skips the redraw and returns 0.
    if (!ok) return 0;
    if (ctx.scene) RedrawAllViews(ctx);
    return 1;
}

bool InitAndDrawGauge(SimContext& ctx, gfx::Clump& gauge, const WyObjectData& record)
{
    // A PROCESSLINE has no gauge to draw here and counts as success.
    if (record.isType("PROCESSLINE")) return true;
    ProcessGaugeRecord r{};
    r.clump = gauge.handle();
    gaugeSetText(r.name, record.nameText());
    gaugeSetText(r.typeName, record.typeText());
    r.intId = record.intId;
    r.extId = record.extId;
    InitProcessGauge(r);
    return DrawProcessGauge(ctx, r) != 0;
}

int HandleProcessCtrlCommand(SimContext& ctx, std::string_view line)
{
    CommandScanner sc(line);
    sc.word();
    const auto id = sc.integer(), kind = sc.integer(), layout = sc.integer();
    const auto values = sc.word();
    // Must come before the optionals are dereferenced below: a short line ends here with 0.
    if (sc.fields() < 5) return 0;
    const char* type = *kind == 0 ? "LEVELFLOW" : *kind == 1 ? "TEMPER" : *kind == 3 ? "PRESSURE" : nullptr;
    if (!type || !values->starts_with("CURRENTINFO")) return 0;
    // Fields of the value text, after CURRENTINFO: reals missing read 999, integers 998.
    std::vector<std::string> fields;
    {
        std::string cur;
        // The prefix is 11 characters long. A run of separators counts as one, so an empty place
        // between two commas holds no position and later values move up.
        for (char c : values->substr(11)) {
            if (c == ',' || c == ' ' || c == '\t') {
                if (!cur.empty()) fields.push_back(cur);
                cur.clear();
            } else {
                cur += c;
            }
        }
        if (!cur.empty()) fields.push_back(cur);
    }
    std::size_t next = 0;
    // Each call uses up one field, so the order of calls below is the message format. Text that is
    // not a number reads 0. A missing level becomes 999, which the tank then holds to 340.
    auto real = [&] {
        if (next >= fields.size()) return 999.0;
        CommandScanner s(fields[next++]);
        const auto v = s.real();
        return v ? double(*v) : 0.0;
    };
    auto integer = [&] {
        if (next >= fields.size()) return 998;
        CommandScanner s(fields[next++]);
        return int(s.integer().value_or(0));
    };
    ProcessGaugeRecord r{};
    r.intId = r.extId = *id;
    gaugeSetText(r.typeName, type);
    if (*kind == 0) gaugeSetText(r.name, "LEVELFLOW1");
    std::memset(r.text, '*', 20);
    const int lay = *layout;
    // Layout 1 puts two reals and an integer ahead of the compact values; they are read only to
    // step past them.
    if (lay == 1) {
        real();
        real();
        integer();
    }
    if (*kind == 0) {
        // Layout 2 sends a longer row, from which the gauge takes places 5, 8 and 9 counted from
        // 0. Other layouts send just the needed values in order.
        if (lay == 2) {
            double v[10];
            for (double& x : v) x = real();
            integer();
            r.R(4) = v[5];
            r.R(6) = v[8];
            r.R(8) = v[9];
        } else {
            r.R(4) = real();
            r.R(6) = real();
            r.R(8) = real();
            integer();
        }
    } else if (*kind == 1) {
        if (lay == 2) {
            double v[11];
            for (double& x : v) x = real();
            r.R(13) = integer();
            integer();
            r.R(10) = v[5];
            r.R(12) = v[8];
            r.R(4) = v[9];
            r.R(14) = v[10];
        } else {
            r.R(10) = real();
            r.R(12) = real();
            r.R(13) = integer();
            r.R(4) = real();
            r.R(14) = real();
            integer();
        }
    } else {
        if (lay == 2) {
            double v[10];
            for (double& x : v) x = real();
            integer();
            r.R(15) = v[5];
            r.R(16) = v[6];
            r.R(18) = v[9];
        } else {
            r.R(15) = real();
            r.R(16) = real();
            r.R(18) = real();
            integer();
        }
        // These two don't come from the line. They set the meters tagged 106 and 105 to -240 and
        // -120 degrees.
        r.R(19) = 2.0;
        r.R(20) = 1.0;
    }
    return DrawProcessGauge(ctx, r);
}

}  // namespace sim3d
