// Points and vertices in a clump's box: turned with the clump, inclusive bounds, the horizontal mode.
#include "cellview/scene/BoxTests.h"

#include "gfx/Modeller.h"

#include <gtest/gtest.h>

namespace {

// The block is centred on its own origin, so a length of 0.2 reaches from -0.1 to 0.1.
gfx::ClumpPtr Block(gfx::Vec3 size)
{
    gfx::Modeller m;
    m.beginClump();
    m.block(size);
    return m.endClump();
}

TEST(BoxTests, TheBoxTurnsWithItsClumpAndItsFacesAreInside)
{
    gfx::ClumpPtr root = gfx::Clump::create();
    root->setJoint(gfx::Matrix::translation({1, 0, 0}));
    gfx::Clump* box = root->addChild(Block({0.2f, 0.1f, 0.04f}));
    box->setJoint(gfx::Matrix::rotation({0, 1, 0}, 90));
    // The lift runs along the axis of the turn, so the box ends up centred at (1, 0.5, 0) in the
    // world and reaches 0.02 in x, 0.05 in y and 0.1 in z to either side.
    box->transformJoint(gfx::Matrix::translation({0, 0.5f, 0}), gfx::Combine::Postcat);
    // Turned by 90 degrees the long side runs along z.
    struct Case {
        gfx::Vec3 point;
        // 1 tests all three axes; 0 leaves height out, so y 0.56 passes above the top at 0.55,
        // while z -0.101 still fails.
        int mode;
        int inside;
    } cases[] = {
        {{1, 0.5f, 0.09f}, 1, 1},   {{1.09f, 0.5f, 0}, 1, 0},   {{1.019f, 0.5f, 0}, 1, 1},
        {{1, 0.56f, 0}, 1, 0},      {{1, 0.56f, 0}, 0, 1},  // height ignored
        {{1, 0.5f, -0.101f}, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PointInClumpBox(c.point, box, c.mode), c.inside) << c.point.x << " " << c.point.y << " " << c.point.z;
    EXPECT_EQ(PointInClumpBox({1, 0.5f, 0}, nullptr, 1), 0);
    // A point exactly on a face is inside.
    gfx::Clump* square = root->addChild(Block({0.5f, 0.5f, 0.5f}));
    // A corner of the cube, on three faces at once; its coordinates are exact in binary, so
    // rounding does not decide the result.
    EXPECT_EQ(PointInClumpBox({1.25f, 0.25f, -0.25f}, square, 1), 1);
    EXPECT_EQ(PointInClumpBox({1.25f, 0.2501f, -0.25f}, square, 1), 0);

    gfx::ClumpPtr empty = gfx::Clump::create();
    gfx::Clump* small = root->addChild(Block({0.01f, 0.01f, 0.01f}));
    small->setJoint(gfx::Matrix::translation({0, 0.5f, 0.08f}));
    EXPECT_EQ(AllVerticesInBox(small, box, 1), 1);
    // The block now straddles the box's end at z 0.1, with vertices at 0.095 and 0.105.
    small->setJoint(gfx::Matrix::translation({0, 0.5f, 0.1f}));
    EXPECT_EQ(AllVerticesInBox(small, box, 1), 0);
    EXPECT_EQ(AnyVertexInBox(small, box, 1), 1);
    small->setJoint(gfx::Matrix::translation({0, 0.8f, 0}));
    EXPECT_EQ(AnyVertexInBox(small, box, 1), 0);
    EXPECT_EQ(AnyVertexInBox(small, box, 0), 1);
    // With no vertices there is none outside, so the answer is 1; a null box or part gives 0.
    EXPECT_EQ(AllVerticesInBox(empty.get(), box, 1), 1);
    EXPECT_EQ(AllVerticesInBox(small, nullptr, 1), 0);
    EXPECT_EQ(AnyVertexInBox(nullptr, box, 1), 0);
}

}  // namespace
