/*
 * Turns shape text into a clump hierarchy and back. The parser goes line by line with a stack of
 * open clumps and, beside it, the current surface of each; a face copies that surface into its
 * polygon. The writer walks the hierarchy and writes a surface property only where it differs from
 * the face before, so both sides must start from the same default Polygon. Parsing also loads the
 * textures it meets, through the shape path and the shared texture cache.
 */
#include "gfx/ShapeFile.h"

#include "gfx/Engine.h"
#include "gfx/InputFile.h"
#include "gfx/ShapePath.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

namespace gfx {

namespace {

// Limits the clumps open at once: the 64th nested clump is accepted and the 65th fails the file.
constexpr int kMaxDepth = 64;
constexpr int kMaxCorners = 4096;

std::string lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Splits at white space. The pieces are views into `line`, so they live no longer than its text,
// and the parser uses their addresses to find where a texture name starts.
std::vector<std::string_view> tokens(std::string_view line)
{
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        std::size_t start = i;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

// Takes the token only if all of it is one number: "1.5x" leaves the x unread, so eof() is false
// and the token is refused. `out` is written only on success.
bool toReal(std::string_view s, Real& out)
{
    // strtof honours the locale; parse in the C locale through a stream instead.
    std::istringstream in{std::string(s)};
    in.imbue(std::locale::classic());
    double d;
    // Values beyond a float would turn into infinities that could not be written back.
    if (!(in >> d) || !in.eof() || !std::isfinite(d) || !std::isfinite(Real(d))) return false;
    out = Real(d);
    return true;
}

// The whole token must be a decimal integer within int; a leading '+' is refused, as from_chars
// does not take one. "12x" returns false but has already stored 12, so callers must drop `out` on
// failure.
bool toInt(std::string_view s, int& out)
{
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// The shortest text that reads back as the same float.
std::string fmt(Real v)
{
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    // to_chars writes no terminating zero, so the string is built from the two ends.
    return std::string(buf, r.ptr);
}

// Writes one clump and, by recursion, its children, indented two blanks a level. A zero tag and an
// identity joint are left out because the parser leaves a new clump's tag and joint alone when
// their lines are absent.
void writeClump(const Clump& c, int depth, std::string& out)
{
    std::string pad(std::size_t(depth) * 2, ' ');
    out += pad + "clump\n";
    std::string in = pad + "  ";
    if (c.tag() != 0) out += in + "tag " + std::to_string(c.tag()) + "\n";
    if (!(c.joint() == Matrix())) {
        out += in + "joint";
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 3; ++k) out += " " + fmt(c.joint().element(r, k));
        out += "\n";
    }
    // Vertices must come before the faces, since the parser refuses a corner number above the
    // count of vertices read so far.
    for (Vec3 v : c.vertices()) out += in + "vertex " + fmt(v.x) + " " + fmt(v.y) + " " + fmt(v.z) + "\n";
    Polygon cur;  // the reader's starting surface
    for (int i = 1; i <= c.polygonCount(); ++i) {
        const Polygon& p = c.polygon(i);
        if (!(p.color == cur.color))
            out += in + "color " + fmt(p.color.r) + " " + fmt(p.color.g) + " " + fmt(p.color.b) + "\n";
        if (!(p.surface == cur.surface))
            out += in + "surface " + fmt(p.surface.ambient) + " " + fmt(p.surface.diffuse) + " " +
                   fmt(p.surface.specular) + "\n";
        if (p.opacity != cur.opacity) out += in + "opacity " + fmt(p.opacity) + "\n";
        if (p.lightSampling != cur.lightSampling || p.geometrySampling != cur.geometrySampling)
            out += in + "sampling " + std::to_string(p.lightSampling) + " " + std::to_string(p.geometrySampling) + "\n";
        if (p.texture != cur.texture)
            out += in + "texture " + (p.texture ? p.texture->name() : std::string("none")) + "\n";
        if (p.textureMode != cur.textureMode) out += in + "texturemode " + std::to_string(p.textureMode) + "\n";
        // Later faces are compared with this one, so two neighbouring faces of one colour need a
        // single color line.
        cur = p;
        out += in + "face " + std::to_string(p.tag) + " " + std::to_string(p.vertices.size());
        for (int v : p.vertices) out += " " + std::to_string(v);
        if (!p.uvs.empty()) {
            out += " uv";
            for (Uv uv : p.uvs) out += " " + fmt(uv.u) + " " + fmt(uv.v);
        }
        out += "\n";
    }
    // Children come after this clump's own faces and start again from a default surface, just as
    // the parser gives each child a fresh one.
    for (int i = 0; i < c.childCount(); ++i) writeClump(*c.child(i), depth + 1, out);
    out += pad + "end\n";
}

}  // namespace

// Builds the hierarchy as it reads. `top` owns the clumps, while `stack` holds plain pointers to
// the open ones, innermost last; `surface` is pushed and popped in step with it. Each failure
// returns null through `bad`, which adds the current line number, and the part built so far is
// released with `top`.
ClumpPtr parseShape(std::string_view text, std::string* error)
{
    int lineNo = 0;
    auto bad = [&](const std::string& why) -> ClumpPtr {
        if (error) *error = "line " + std::to_string(lineNo) + ": " + why;
        return nullptr;
    };
    ClumpPtr top;
    std::vector<Clump*> stack;
    std::vector<Polygon> surface;  // the current surface of each open clump
    bool header = false, closed = false;
    std::size_t pos = 0;
    // When no newline is left, pos becomes size + 1 and ends the loop. At pos == size one empty
    // line is still read: "a\n" counts as two lines, and an empty text as one.
    while (pos <= text.size()) {
        std::size_t nl = text.find('\n', pos);
        std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        auto tok = tokens(line);
        // Tested before the header and the closing checks, so blank lines and comments may stand
        // before "shape 1" and after the last "end".
        if (tok.empty() || tok[0][0] == '#') continue;
        std::string key = lower(tok[0]);
        if (!header) {
            int version = 0;
            if (key != "shape" || tok.size() != 2 || !toInt(tok[1], version)) return bad("not a shape file");
            if (version != 1) return bad("unknown shape version " + std::string(tok[1]));
            header = true;
            continue;
        }
        // A file holds one top-level clump; a second one is refused here.
        if (closed) return bad("text after the last clump");
        if (key == "clump") {
            if (tok.size() != 1) return bad("clump takes nothing");
            if (stack.size() >= std::size_t(kMaxDepth)) return bad("clumps nested too deep");
            if (stack.empty()) {
                top = Clump::create();
                stack.push_back(top.get());
            } else {
                stack.push_back(stack.back()->addChild(Clump::create()));
            }
            // A child starts from the default surface, not its parent's; after its "end" the
            // parent's surface is in force again.
            surface.emplace_back();
            continue;
        }
        if (stack.empty()) return bad("'" + std::string(tok[0]) + "' outside a clump");
        Clump& c = *stack.back();
        Polygon& s = surface.back();
        // Reads exactly n numbers after the keyword. A failure may leave `out` partly filled,
        // which does no harm because each caller then gives up the file.
        auto reals = [&](std::size_t n, Real* out) {
            if (tok.size() != n + 1) return false;
            for (std::size_t i = 0; i < n; ++i)
                if (!toReal(tok[i + 1], out[i])) return false;
            return true;
        };
        if (key == "end") {
            if (tok.size() != 1) return bad("end takes nothing");
            stack.pop_back();
            surface.pop_back();
            if (stack.empty()) closed = true;
        } else if (key == "tag") {
            int t;
            if (tok.size() != 2 || !toInt(tok[1], t)) return bad("tag needs an integer");
            c.setTag(t);
        } else if (key == "joint") {
            Real m[12];
            if (!reals(12, m)) return bad("joint needs 12 numbers");
            Matrix j;
            // The twelve numbers run row by row, three to a row: row 3, column 1 is m[10]. The
            // fourth column keeps what a new Matrix has.
            for (int r = 0; r < 4; ++r)
                for (int k = 0; k < 3; ++k) j.setElement(r, k, m[r * 3 + k]);
            c.setJoint(j);
        } else if (key == "vertex") {
            Real v[3];
            if (!reals(3, v)) return bad("vertex needs 3 numbers");
            c.addVertex({v[0], v[1], v[2]});
        } else if (key == "color") {
            Real v[3];
            if (!reals(3, v)) return bad("color needs 3 numbers");
            s.color = {v[0], v[1], v[2]};
        } else if (key == "surface") {
            Real v[3];
            if (!reals(3, v)) return bad("surface needs 3 numbers");
            s.surface = {v[0], v[1], v[2]};
        } else if (key == "opacity") {
            Real v;
            if (!reals(1, &v)) return bad("opacity needs a number");
            s.opacity = v;
        } else if (key == "sampling") {
            if (tok.size() != 3 || !toInt(tok[1], s.lightSampling) || !toInt(tok[2], s.geometrySampling))
                return bad("sampling needs 2 integers");
        } else if (key == "texturemode") {
            if (tok.size() != 2 || !toInt(tok[1], s.textureMode)) return bad("texturemode needs an integer");
        } else if (key == "texture") {
            if (tok.size() < 2) return bad("texture needs a name");
            // The rest of the line from the name's first character: names may hold blanks.
            std::string name(line.substr(std::size_t(tok[1].data() - line.data())));
            while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.pop_back();
            if (lower(name) == "none") {
                s.texture = nullptr;
            } else {
                // A texture that can't be loaded does not fail the shape, but Texture::load may
                // have set the last error. Callers should judge success by the returned pointer.
                s.texture = Texture::load(name);
                // A missing texture keeps its name, so that writing the shape back loses nothing.
                if (!s.texture) s.texture = std::make_shared<Texture>(name, Raster());
            }
        } else if (key == "face") {
            int tag = 0, n = 0;
            if (tok.size() < 3 || !toInt(tok[1], tag) || !toInt(tok[2], n)) return bad("face needs a tag and a count");
            if (n < 3 || n > kMaxCorners) return bad("face needs 3 or more corners");
            std::size_t un = std::size_t(n);
            // Tells the two forms apart by length alone: with 4 corners a face has 7 tokens, or 16
            // with "uv" and its 8 coordinates. The range check on n comes first, so a negative
            // count never reaches the conversion to size_t.
            bool uv = tok.size() == 3 + un + 1 + 2 * un;
            if (tok.size() != 3 + un && !uv) return bad("face has the wrong number of values");
            // The copy takes on the current surface; `s` itself never gets corners, so each face
            // starts with none.
            Polygon p = s;
            p.tag = tag;
            for (std::size_t i = 0; i < un; ++i) {
                int v;
                if (!toInt(tok[3 + i], v) || v < 1 || v > c.vertexCount()) return bad("face corner names no vertex");
                p.vertices.push_back(v);
            }
            if (uv) {
                if (lower(tok[3 + un]) != "uv") return bad("face expects 'uv'");
                for (std::size_t i = 0; i < un; ++i) {
                    Uv t;
                    // With 3 corners "uv" is token 6, so the first pair is tokens 7 and 8.
                    if (!toReal(tok[4 + un + 2 * i], t.u) || !toReal(tok[5 + un + 2 * i], t.v)) return bad("bad texture coordinate");
                    p.uvs.push_back(t);
                }
            }
            c.addPolygon(std::move(p));
        } else {
            return bad("unknown keyword '" + std::string(tok[0]) + "'");
        }
    }
    // Reports the earliest stage that was not reached; a file of comments alone counts as empty.
    if (!header) return bad("empty file");
    if (!top) return bad("no clump");
    if (!closed) return bad("clump not ended");
    return top;
}

std::string formatShape(const Clump& clump)
{
    std::string out = "shape 1\n";
    writeClump(clump, 0, out);
    return out;
}

// Finds, reads and parses in turn, putting the path found before the reason once there is one.
ClumpPtr readShape(const std::string& name, std::string* error)
{
    auto path = shapePath().find(name);
    if (!path) {
        if (error) *error = "cannot find " + name;
        setLastError(kErrorFileNotFound);
        return nullptr;
    }
    std::string why;
    auto text = readInputFile(*path, kMaxShapeFileBytes, &why);
    if (!text) {
        if (error) *error = *path + ": " + why;
        return nullptr;
    }
    // Running out of memory while parsing becomes a null result with its own error code; unwinding
    // frees the clumps built so far.
    try {
        ClumpPtr c = parseShape(*text, &why);
        if (!c) {
            if (error) *error = *path + ": " + why;
            setLastError(kErrorBadFile);
        }
        return c;
    } catch (const std::bad_alloc&) {
        if (error) *error = *path + ": out of memory";
        setLastError(kErrorOutOfMemory);
        return nullptr;
    }
}

// The old file stays untouched until the rename, so a failed write can't leave it half written. An
// existing file named `path` plus ".tmp" is overwritten.
bool writeShape(const std::string& path, const Clump& clump)
{
    std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << formatShape(clump);
        // Pushes buffered text out now, so that a full disk shows in the stream state before the
        // rename. The block then closes the file.
        out.flush();
        if (!out) {
            std::remove(tmp.c_str());
            return false;
        }
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

}  // namespace gfx
