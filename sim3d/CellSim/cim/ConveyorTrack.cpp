/*
 * Turns a conveyor's segment list into one clump by walking a modelling transform along the track.
 * Each piece is embedded at the transform, which then moves to the piece's far end, while d
 * follows the heading that ConveyorTurn needs for the next piece. A tagged triangle records where
 * the walk ended, and the finished track is returned only when that point lies on the start.
 * Station markers and station objects are placed from the path points instead, in the track's own
 * coordinates. A build also sets the shared conveyor direction flag.
 */
#include "sim3d/CellSim/cim/ConveyorTrack.h"

#include "sim3d/engine/HostReplies.h"
#include "sim3d/engine/SimContext.h"
#include "sim3d/engine/TextFormat.h"
#include "sim3d/engine/WyObjectData.h"

#include "gfx/Modeller.h"

#include "platform/Profile.h"

#include <cmath>
#include <numbers>

namespace sim3d {

namespace {

constexpr int kCloseCheckTag = 600;
constexpr double kTrackDegToRad = std::numbers::pi / 180.0;

void trackSurface(gfx::Modeller& m)
{
    m.setSurface(0.6f, 0.3f, 0.2f);
}

// A ring strip of a quarter circle: corners for radii q0 and q1 at height y, 6 steps of 15 degrees
// from angle t0.
void arcStrip(gfx::Modeller& m, float q0, float q1, float y0, float y1, double t0)
{
    int prevA = 0, prevB = 0;
    for (int i = 0; i <= 6; ++i) {
        const double t = (t0 + 15.0 * i) * kTrackDegToRad;
        const float c = float(std::cos(t)), s = float(std::sin(t));
        const int a = m.vertex({q0 * c, y0, -q0 * s});
        const int b = m.vertex({q1 * c, y1, -q1 * s});
        // Neighbouring quads share a vertex pair, so 7 pairs make 6 quads; the first pair has no
        // predecessor and makes none.
        if (i > 0) m.quad(prevA, a, b, prevB);
        prevA = a;
        prevB = b;
    }
}

// A quarter turn of radius r and width w; left turns start at 0 degrees shifted by -r, right turns at
// 90 degrees shifted by +r.
gfx::ClumpPtr turnPiece(float r, float w, bool right)
{
    gfx::Modeller m;
    m.beginClump();
    trackSurface(m);
    // The shift puts the start of the centre line on the origin. A left turn then ends at (-r, -r)
    // and a right turn at (r, -r), the same offsets by which BuildConveyorTrack moves on, so the
    // two must change together.
    m.translate({right ? r : -r, 0, 0});
    const double t0 = right ? 90 : 0;
    m.setColor(0.4f, 0.4f, 0.4f);
    arcStrip(m, r - w / 2, r + w / 2, 0.03f, 0.03f, t0);
    arcStrip(m, r - w / 2, r - w / 2, -0.03f, 0.03f, t0);
    arcStrip(m, r + w / 2, r + w / 2, 0.03f, -0.03f, t0);
    m.setColor(0.8f, 0.8f, 0.6f);
    arcStrip(m, r - 0.02f, r + 0.02f, 0.035f, 0.035f, t0);
    return m.endClump();
}

// A straight piece of unit length along z, centred on its origin.
gfx::ClumpPtr straightPiece(float w)
{
    gfx::Modeller m;
    m.beginClump();
    trackSurface(m);
    m.setColor(0.4f, 0.4f, 0.4f);
    m.block({w, 0.06f, 1});
    m.setColor(0.8f, 0.8f, 0.6f);
    m.block({0.04f, 0.07f, 1});
    return m.endClump();
}

gfx::ClumpPtr stationMarker()
{
    gfx::Modeller m;
    m.beginClump();
    m.setSurface(0.2f, 0.2f, 0.3f);
    m.setColor(1, 1, 1);
    m.block({0.18f, 0.084f, 0.18f});
    gfx::ClumpPtr c = m.endClump();
    if (c && c->polygonCount() >= 2) {
        // Without the picture the marker is still returned, only plain.
        if (gfx::TexturePtr tex = gfx::Texture::load("station.bmp")) {
            gfx::Polygon& p = c->editPolygon(2);
            p.texture = tex;
            p.uvs = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        }
    }
    return c;
}

// Embeds a piece through the modelling transform scaled along z, then puts the transform back.
void embedScaled(gfx::Modeller& m, gfx::ClumpPtr piece, float zScale)
{
    const gfx::Matrix saved = m.modellingTransform();
    m.scale({1, 1, zScale});
    m.embed(std::move(piece));
    m.transform(saved, gfx::Combine::Replace);
}

// Direction from a path point to the next, degrees (0 for the last point).
double segmentAngle(const std::vector<PathPoint>& pts, std::size_t i)
{
    if (i + 1 >= pts.size()) return 0;
    // The difference is this point minus the next, so a step towards +x gives 180 degrees and the
    // marker's 180 - angle becomes 0.
    return std::atan2(pts[i].z - pts[i + 1].z, pts[i].x - pts[i + 1].x) / kTrackDegToRad;
}

}  // namespace

int ConveyorTurn(int direction, int kind)
{
    // Rows are directions, columns are kinds. Kind 0 is a right turn from direction 0 and a left
    // turn from direction 3: the same curve run from either end.
    static constexpr int table[4][4] = {{1, -1, -1, 0}, {-1, -1, 0, 1}, {-1, 0, 1, -1}, {0, 1, -1, -1}};
    if (direction < 0 || direction > 3 || kind < 0 || kind > 3) return -1;
    return table[direction][kind];
}

double ConveyorTrackLength(const ConveyorRecord& record)
{
    const double r = record.radius;
    const double s = std::sin(15 * kTrackDegToRad), c = std::cos(15 * kTrackDegToRad);
    const double chord = std::sqrt((r - r * s) * (r - r * s) + (r - r * c) * (r - r * c));
    double length = 0;
    // A turn's own length is not read, and a kind outside 0 to 5 adds nothing.
    for (const ConveyorSegment& seg : record.segments) {
        if (seg.kind == 4 || seg.kind == 5)
            length += seg.length;
        else if (seg.kind >= 0 && seg.kind <= 3)
            length += 6 * chord;
    }
    return length;
}

void MapTrackTexturesInverse(gfx::Clump& track)
{
    // Faces without a picture, or of another form, keep what they have: only a pictured quad has
    // corners that the picture can be turned on.
    track.forEachPolygon([](gfx::Polygon& p) {
        // Against the corners set in stationMarker, u is mirrored and v kept. The values are
        // absolute, so a second call does not turn the picture back.
        if (p.vertices.size() == 4 && p.texture) p.uvs = {{1, 0}, {1, 1}, {0, 1}, {0, 0}};
    });
}

gfx::ClumpPtr BuildConveyorTrack(SimContext& ctx, const ConveyorRecord& record, float x, float z)
{
    const float r = record.radius, w = record.width;
    // Trial pieces, built and dropped: the embeds below do not check for null, so a piece that
    // cannot be made has to stop the build here.
    if (!turnPiece(r, w, false) || !straightPiece(w) || !stationMarker()) return nullptr;

    gfx::Modeller m;
    m.beginClump();
    m.setMode(2);
    m.vertex({0, 0, 0});
    int d = record.direction & 3;
    // One direction more is a further -90 degrees, the same as the 270 applied after a right turn,
    // so the transform and d stay in step.
    m.rotate({0, 1, 0}, -float(d + 1) * 90.0f);
    int rights = 0, lefts = 0;
    for (std::size_t i = 0; i < record.segments.size(); ++i) {
        const ConveyorSegment& seg = record.segments[i];
        if (seg.kind == 4 || seg.kind == 5) {
            const float L = seg.length;
            // The piece is centred on its origin, so the walk goes half the length before it and
            // half after. With L = 2 the centre lies at z = -1 and the next piece starts at -2.
            m.translate({0, 0, -L / 2});
            embedScaled(m, straightPiece(w), L);
            if (!record.noLegs) {
                m.setSurface(0.6f, 0.3f, 0.2f);
                m.setColor(0.3f, 0.3f, 0.3f);
                // The leg is 0.8 high and centred 0.4 down, so it hangs from the track's line. The
                // move is undone afterwards, or the following pieces would sink.
                m.translate({0, -0.4f, 0});
                m.block({0.05f, 0.8f, 0.05f});
                m.translate({0, 0.4f, 0});
            }
            m.translate({0, 0, -L / 2});
        } else if (seg.kind >= 0 && seg.kind <= 3) {
            const int turn = ConveyorTurn(d, seg.kind);
            if (turn == 1) {
                m.embed(turnPiece(r, w, true));
                m.translate({r, 0, -r});
                m.rotate({0, 1, 0}, 270);
                ++rights;
                // A right turn steps d up and a left turn steps it down (+3 modulo 4): from 0,
                // right gives 1 and left gives 3.
                d = (d + 1) % 4;
            } else if (turn == 0) {
                m.embed(turnPiece(r, w, false));
                m.translate({-r, 0, -r});
                m.rotate({0, 1, 0}, 90);
                ++lefts;
                d = (d + 3) % 4;
            } else {
                // The piece is left out and the walk goes on from the same place and heading, so
                // the close check below judges the track without it.
                ShowEngineMessage(kLevelError, format("Conveyer error: Item no. %d is wrong.\nDirection=%d, PartItem=%d, DirTable=%d ",
                                                      int(i), d, int(seg.kind), turn));
            }
        }
    }
    const int inverse = plat::Profile(ctx.layoutPath).GetInt("Conveyers", "Inverse", 0);
    // Four rights and no lefts give 1, or 0 when inverse; equal counts give 0 either way. The flag
    // is shared, so the last track built decides it, even one refused below.
    cimShared().conveyorDirection = inverse ? (rights < lefts ? 1 : 0) : (lefts < rights ? 1 : 0);

    // Close check: a small triangle whose first corner is where the last piece ended.
    const int a = m.vertex({0, 0, 0});
    const int b = m.vertex({0, -0.01f, 0.01f});
    const int c = m.vertex({0, -0.01f, -0.01f});
    // The tag is how the face is found again in the finished clump.
    m.taggedTriangle(a, b, c, kCloseCheckTag);

    for (std::size_t i = 0; i < record.points.size(); ++i) {
        const PathPoint& p = record.points[i];
        if (!p.station) continue;
        // Path points are in track coordinates, so the walk's transform is dropped first. This has
        // to come after the close triangle, which needs that transform.
        m.resetTransform();
        m.translate({p.x, 0, p.z});
        m.rotate({0, 1, 0}, float(180.0 - segmentAngle(record.points, i)));
        m.embed(stationMarker());
    }
    gfx::ClumpPtr track = m.endClump();
    if (!track) return nullptr;

    for (const PathPoint& p : record.points) {
        if (!p.station) continue;
        gfx::ClumpPtr station = gfx::Clump::create();
        station->addVertex({p.x, 0, p.z});
        WyObjectData data = WyObjectData::zeroed();
        data.setName(format("%s#%d", record.name.c_str(), int(p.station)));
        data.setType("STATION");
        data.intId = p.station;
        data.showText = 1;
        data.color = -1;
        attachRecord(*station, data);
        // FindConveyorStation looks a station up by this tag among the track's direct children.
        station->setTag(p.station);
        track->addChild(std::move(station));
    }

    const int closeFace = track->polygonTagged(kCloseCheckTag);
    // If the tagged face is missing, (1, 1, 1) stands in and makes the check fail.
    const gfx::Vec3 end = closeFace ? track->vertex(track->polygon(closeFace).vertices[0]) : gfx::Vec3{1, 1, 1};
    if (std::fabs(end.x) > 0.0005f || std::fabs(end.y) > 0.0005f || std::fabs(end.z) > 0.0005f) {
        ShowEngineMessage(kLevelError, format("Conveyer not closed !\nEnd vertex is %.5f, %.5f, %.5f", double(end.x),
                                              double(end.y), double(end.z)));
        return nullptr;
    }
    track->setJoint(gfx::Matrix::translation({x, kConveyorHeight + kConveyorTop, z}));
    return track;
}

}  // namespace sim3d
