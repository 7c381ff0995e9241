// The mills with a tool changer and a rotary table. Axis parts keep identity joints and carry their
// geometry in their carrier's frame (the cell simulation sets their joints to translations along their
// axes); the rotary table, the spindle, the door, the linkage bars and the way covers are modelled about
// their own pivots under carriers placed at those pivots.
#include "gfx/shapegen/MillVariantShapes.h"

#include "gfx/Modeller.h"

#include <functional>

using namespace gfx;

namespace millshapes {

namespace {

void tint(Modeller& m, Real r, Real g, Real b, Real shine = 0.3f)
{
    m.setColor(r, g, b);
    m.setSurface(0.4f, 0.6f, shine);
}

// A block centred on `centre` of the open clump's frame.
void slab(Modeller& m, Vec3 size, Vec3 centre)
{
    const Matrix keep = m.modellingTransform();
    m.translate(centre);
    m.block(size);
    m.transform(keep, Combine::Replace);
}

// A child with the tag whose joint carries it to `at`, built about its own origin.
Clump* piece(Modeller& m, int tag, Vec3 at, const std::function<void(Modeller&)>& body)
{
    const Matrix keep = m.modellingTransform();
    m.beginChild();
    m.setClumpTag(tag);
    m.current()->setJoint(Matrix::translation(at));
    m.resetTransform();
    body(m);
    Clump* c = m.endChild();
    m.transform(keep, Combine::Replace);
    return c;
}

// A disc face-plate turning about x, `radius` wide and `thick` along x, from its origin towards +x.
void faceplate(Modeller& m, Real radius, Real thick)
{
    const Matrix keep = m.modellingTransform();
    m.rotate({0, 0, 1}, -90);
    m.cylinder(thick, radius, radius, 24);
    m.disc(thick, radius, 24);
    m.disc(0, -radius, 24);
    m.transform(keep, Combine::Replace);
}

// The way covers: 61 and 62 on the bed before and behind the saddle (along z), 63 and 64 on the column
// above and below the head (along y), each 1 mm long on its axis so that the cell's scale gives millimetres.
void wayCovers(Modeller& m, Real bedTop, Real bedFront, Real bedBack, Real columnFront, Real headY, Real width)
{
    tint(m, 0.2f, 0.2f, 0.22f);
    piece(m, 0, {-0.25f, bedTop, bedFront}, [&](Modeller& c) { piece(c, 61, {}, [&](Modeller& s) { slab(s, {width, 0.003f, 0.001f}, {}); }); });
    piece(m, 0, {-0.25f, bedTop, bedBack}, [&](Modeller& c) { piece(c, 62, {}, [&](Modeller& s) { slab(s, {width, 0.003f, 0.001f}, {}); }); });
    piece(m, 0, {0, headY + 0.15f, columnFront}, [&](Modeller& c) { piece(c, 63, {}, [&](Modeller& s) { slab(s, {0.12f, 0.001f, 0.003f}, {}); }); });
    piece(m, 0, {0, bedTop + 0.04f, columnFront}, [&](Modeller& c) { piece(c, 64, {}, [&](Modeller& s) { slab(s, {0.12f, 0.001f, 0.003f}, {}); }); });
}

// Saddle, table and rotary table on a carrier 0.04 above the bed's top, where the saddle's top and the table's underside meet.
void tableGroup(Modeller& m, Real bedTop)
{
    piece(m, 0, {0, bedTop + 0.04f, 0}, [&](Modeller& carrier) {
        piece(carrier, 3, {}, [&](Modeller& s) {
            tint(s, 0.55f, 0.6f, 0.65f);
            slab(s, {0.3f, 0.04f, 0.3f}, {-0.25f, -0.02f, 0});
            piece(s, 2, {}, [&](Modeller& t) {
                tint(t, 0.15f, 0.3f, 0.7f);
                slab(t, {0.6f, 0.022f, 0.18f}, {-0.22f, 0.011f, 0});
                // The rotary table's trunnion at the table's right end, its face-plate turning about x.
                tint(t, 0.2f, 0.2f, 0.22f);
                slab(t, {0.03f, 0.07f, 0.08f}, {0.02f, 0.057f, 0});
                piece(t, 0, {0.035f, 0.07f, 0}, [](Modeller& r) {
                    piece(r, 5, {}, [](Modeller& plate) {
                        tint(plate, 0.75f, 0.75f, 0.78f, 0.5f);
                        faceplate(plate, 0.045f, 0.02f);
                        tint(plate, 0.9f, 0.45f, 0.1f);
                        slab(plate, {0.005f, 0.06f, 0.008f}, {0.0225f, 0, 0});  // a dog that shows the turn
                    });
                });
            });
        });
    });
}

void base(Modeller& m, Real bedTop, Real columnHeight)
{
    m.setClumpTag(1);
    m.vertex({0, 0, 0});
    tint(m, 0.55f, 0.6f, 0.65f);
    slab(m, {0.65f, bedTop, 0.45f}, {-0.22f, bedTop / 2, 0});
    slab(m, {0.2f, columnHeight, 0.18f}, {0, columnHeight / 2, -0.3f});
    tint(m, 0.85f, 0.85f, 0.8f);
    slab(m, {0.1f, 0.14f, 0.08f}, {0.2f, 0.07f, 0.3f});  // console
    piece(m, 22, {0.2f, 0.14f, 0.3f}, [](Modeller& b) {
        tint(b, 0.85f, 0.1f, 0.08f);
        b.cylinder(0.01f, 0.012f, 0.012f, 16);
        b.disc(0.01f, 0.012f, 16);
    });
}

}  // namespace

ClumpPtr quillmill()
{
    const Real bedTop = 0.16f;
    Modeller m;
    m.beginClump();
    base(m, bedTop, 0.8f);
    tableGroup(m, bedTop);
    // The head rides up and down the column; the program hangs the spindle assembly under it.
    piece(m, 0, {0, 0.62f, 0}, [](Modeller& c) {
        piece(c, 4, {}, [](Modeller& h) {
            tint(h, 0.9f, 0.45f, 0.1f);
            slab(h, {0.16f, 0.2f, 0.26f}, {0, 0, 0.08f});
            tint(h, 0.2f, 0.2f, 0.22f);
            slab(h, {0.12f, 0.12f, 0.12f}, {0, 0.16f, 0.05f});  // motor
        });
    });
    // The door before the table hangs from a hinge along x at the top and opens upwards.
    piece(m, 0, {-0.22f, 0.5f, 0.26f}, [](Modeller& c) {
        piece(c, 23, {}, [](Modeller& d) {
            d.setOpacity(0.35f);
            tint(d, 0.8f, 0.8f, 0.9f);
            slab(d, {0.55f, 0.3f, 0.004f}, {0, -0.15f, 0});
        });
    });
    wayCovers(m, bedTop, 0.225f, -0.225f, -0.205f, 0.62f, 0.3f);
    return m.endClump();
}

ClumpPtr dovemill()
{
    const Real bedTop = 0.17f;
    Modeller m;
    m.beginClump();
    base(m, bedTop, 0.85f);
    tableGroup(m, bedTop);
    piece(m, 0, {0, 0.66f, 0}, [](Modeller& c) {
        piece(c, 4, {}, [](Modeller& h) {
            tint(h, 0.15f, 0.45f, 0.35f);
            slab(h, {0.18f, 0.22f, 0.28f}, {0, 0, 0.09f});
            // The spindle turns about its own axis, under the head's front.
            piece(h, 0, {0, -0.11f, 0.18f}, [](Modeller& a) {
                piece(a, 100, {}, [](Modeller& s) {
                    tint(s, 0.75f, 0.75f, 0.78f, 0.5f);
                    s.translate({0, -0.03f, 0});
                    s.cylinder(0.03f, 0.03f, 0.03f, 20);
                    s.disc(0, -0.03f, 20);
                    s.vertex({0, 0, 0});
                });
            });
        });
    });
    // A pendant arm the program tilts into place, and the door with its linkage of eight bars.
    // The pendant's boom reaches back from the pendant to the column's face once the program tilts it 40
    // degrees forward at its place before the column.
    piece(m, 31, {}, [](Modeller& p) {
        tint(p, 0.2f, 0.2f, 0.22f);
        slab(p, {0.025f, 0.025f, 0.12f}, {0, 0, -0.06f});
        tint(p, 0.85f, 0.85f, 0.8f);
        slab(p, {0.12f, 0.09f, 0.03f}, {0, 0, 0.015f});
    });
    piece(m, 0, {-0.22f, 0.55f, 0.26f}, [](Modeller& c) {
        piece(c, 32, {}, [](Modeller& d) {
            d.setOpacity(0.35f);
            tint(d, 0.8f, 0.8f, 0.9f);
            slab(d, {0.55f, 0.34f, 0.004f}, {0, -0.17f, 0});
        });
    });
    for (int k = 0; k < 8; ++k) {
        const Real x = k < 4 ? -0.5f : 0.06f;
        const Real y = 0.56f - 0.1f * Real(k % 4);
        piece(m, 0, {x, y, 0.25f}, [k](Modeller& c) {
            piece(c, 71 + k, {}, [](Modeller& bar) {
                tint(bar, 0.2f, 0.2f, 0.22f);
                slab(bar, {0.008f, 0.008f, 0.07f}, {0, 0, -0.035f});
            });
        });
    }
    wayCovers(m, bedTop, 0.225f, -0.225f, -0.205f, 0.66f, 0.3f);
    return m.endClump();
}

ClumpPtr dovemillSpindle()
{
    Modeller m;
    m.beginClump();
    tint(m, 0.2f, 0.2f, 0.22f);
    m.vertex({0, 0, 0});
    m.translate({0, -0.03f, 0});
    m.cylinder(0.03f, 0.01f, 0.018f, 16);
    m.disc(0, -0.01f, 16);
    return m.endClump();
}

ClumpPtr dovemillAtc()
{
    Modeller m;
    m.beginClump();
    tint(m, 0.2f, 0.2f, 0.22f);
    slab(m, {0.02f, 0.12f, 0.02f}, {0, 0.06f, 0});
    tint(m, 0.9f, 0.45f, 0.1f);
    m.translate({0, 0.12f, 0});
    m.cylinder(0.012f, 0.07f, 0.07f, 24);
    m.disc(0.012f, 0.07f, 24);
    m.disc(0, -0.07f, 24);
    m.resetTransform();
    // Four stations round the carousel's rim; each marker's first vertex is where a holder sits.
    for (int k = 0; k < 4; ++k) {
        const Real x = k == 0 ? 0.05f : k == 2 ? -0.05f : 0;
        const Real z = k == 1 ? 0.05f : k == 3 ? -0.05f : 0;
        piece(m, 311 + k, {x, 0.12f, z}, [](Modeller& s) {
            s.vertex({0, 0, 0});
            tint(s, 0.85f, 0.1f, 0.08f);
            slab(s, {0.01f, 0.004f, 0.01f}, {0, 0.014f, 0});
        });
    }
    return m.endClump();
}

}  // namespace millshapes
