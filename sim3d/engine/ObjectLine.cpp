/*
 * Turns one separated line of a layout into an object's record, position and angle, and writes
 * such a line back. Parsing pulls tokens from one shared cursor, so the order of the field calls
 * is the format itself and must match the order in which the writer appends. A short line is no
 * error: the fields it lacks take fixed default numbers, and the count of tokens tells the caller
 * how many were present.
 */
#include "sim3d/engine/ObjectLine.h"

#include "sim3d/engine/TextFormat.h"

#include "platform/NumberText.h"

#include <cmath>
#include <limits>
#include <optional>

namespace sim3d {

namespace {

class Tokens {
public:
    explicit Tokens(std::string_view s) : s_(s) {}
    // Skips a whole run of separators first, so "a,,b" gives two tokens with no empty one between
    // them.
    std::optional<std::string_view> next()
    {
        while (pos_ < s_.size() && isSep(s_[pos_])) ++pos_;
        if (pos_ >= s_.size()) return std::nullopt;
        std::size_t start = pos_;
        while (pos_ < s_.size() && !isSep(s_[pos_])) ++pos_;
        ++count_;
        return s_.substr(start, pos_ - start);
    }
    int count() const { return count_; }

private:
    static bool isSep(char c) { return c == ' ' || c == ',' || c == '\t'; }
    std::string_view s_;
    std::size_t pos_ = 0;
    int count_ = 0;
};

double number(std::string_view token)
{
    // Infinity and NaN also become 0, so the range checks in the callers compare finite values.
    std::optional<double> v = plat::ScanDouble(token);
    return v && std::isfinite(*v) ? *v : 0.0;
}

float realField(Tokens& t)
{
    auto tok = t.next();
    if (!tok) return 999.0f;
    double v = number(*tok);
    // Clamped before the narrowing, because converting a double beyond the float range is
    // undefined: 1e40 becomes the largest float.
    const double limit = std::numeric_limits<float>::max();
    return float(v > limit ? limit : v < -limit ? -limit : v);
}

std::int32_t intField(Tokens& t)
{
    auto tok = t.next();
    if (!tok) return 998;
    // Truncation goes toward zero, so 2.9 gives 2 and -2.9 gives -2, while 3e9 is held at
    // 2147483647.
    double v = std::trunc(number(*tok));
    if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return std::int32_t(v);
}

std::string fieldSafe(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c == ' ' || c == ',' || c == '\t') c = '_';
    return out;
}

}  // namespace

ObjectLine ParseObjectLine(std::string_view line)
{
    ObjectLine out;
    Tokens t(line);
    WyObjectData& r = out.record;
    if (auto name = t.next()) r.setName(*name);
    if (auto type = t.next()) r.setType(*type);
    r.intId = intField(t);
    r.extId = intField(t);
    out.position.x = realField(t);
    out.position.y = realField(t);
    out.position.z = realField(t);
    out.angle = realField(t);
    r.size1 = realField(t);
    r.size2 = realField(t);
    r.size3 = realField(t);
    r.placement = intField(t);
    r.reach = realField(t);
    r.link = intField(t);
    r.uniformScale = intField(t);
    r.solidText = intField(t);
    r.color = intField(t);
    r.showText = intField(t);
    r.envelope = intField(t);
    r.typeIndex = intField(t);
    r.partState = intField(t);
    // Counts the tokens taken, so it stops at 21 however long the line is.
    out.fields = t.count();
    return out;
}

std::string FormatObjectLine(const WyObjectData& r, gfx::Vec3 p, float angle)
{
    auto f = [](double v) { return fixedText(v, 6); };
    auto d = [](std::int32_t v) { return std::to_string(v); };
    std::string s = fieldSafe(r.nameText()) + "," + fieldSafe(r.typeText()) + "," + d(r.intId) + "," + d(r.extId);
    for (double v : {double(p.x), double(p.y), double(p.z), double(angle), double(r.size1), double(r.size2),
                     double(r.size3)})
        s += "," + f(v);
    s += "," + d(r.placement) + "," + f(r.reach);
    // The literal 0 fills the envelope's place and keeps the two fields after it aligned.
    for (std::int32_t v : {r.link, r.uniformScale, r.solidText, r.color, r.showText, std::int32_t(0), r.typeIndex,
                           r.partState})
        s += "," + d(v);
    return s;
}

}  // namespace sim3d
