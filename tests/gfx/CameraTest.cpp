/*
 * Exercises a camera's registry, its viewport and its clearing. Cameras made by the factory, on
 * the stack and by copying must all be visited by forAll until they are destroyed. The viewport
 * size also sets the image size, and a refused change leaves both alone. Clearing is checked pixel
 * by pixel against a table of expected rectangles.
 */
#include "gfx/Camera.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace gfx;

TEST(Camera, ForAllVisitsEveryLiveCameraOnce)
{
    auto visited = [] {
        std::vector<Camera*> seen;
        Camera::forAll([&](Camera& c) { seen.push_back(&c); });
        return seen;
    };
    auto a = Camera::create(10, 10);
    Camera b(5, 5);
    Camera copy = b;
    std::vector<Camera*> seen = visited();
    // Counting by address rather than comparing totals lets other live cameras exist without
    // upsetting the check.
    for (Camera* c : {a.get(), &b, &copy}) EXPECT_EQ(std::count(seen.begin(), seen.end(), c), 1);
    // Kept only as an address to look for; it dangles after the reset and must not be
    // dereferenced.
    Camera* gone = a.get();
    a.reset();
    seen = visited();
    EXPECT_EQ(std::count(seen.begin(), seen.end(), gone), 0);
    // A function applied to all of them reaches each.
    Camera::forAll([](Camera& c) { c.validate(); });
    Camera::forAll([](Camera& c) { c.invalidate(); });
    EXPECT_FALSE(b.isValid());
    EXPECT_FALSE(copy.isValid());
}

TEST(Camera, ViewportChangesInvalidateAndRefusalsKeepTheCamera)
{
    Camera cam(8, 6);
    // Validated first, so that the invalid state below can only come from setViewport.
    cam.validate();
    EXPECT_TRUE(cam.setViewport(2, 3, 16, 12));
    EXPECT_FALSE(cam.isValid());
    EXPECT_EQ(cam.image().width(), 16);
    EXPECT_EQ(cam.image().height(), 12);
    // Zero, negative and one past the limit. The origin asked for is 0,0, so x still being 2 shows
    // that a refusal applies nothing.
    for (auto [w, h] : {std::pair{0, 5}, {5, -1}, {kMaxCameraSide + 1, 5}}) {
        EXPECT_FALSE(cam.setViewport(0, 0, w, h)) << w << "x" << h;
        EXPECT_EQ(cam.viewport().x, 2);
        EXPECT_EQ(cam.viewport().width, 16);
        EXPECT_EQ(cam.image().width(), 16);
    }
}

TEST(Camera, ClearPaintsTheBackgroundAndTheBackdropWithinItsViewport)
{
    const Rgba bg{0, 0, 255, 255}, bd{255, 255, 0, 255};
    struct Case {
        const char* name;
        int offX, offY;
        bool limited;
        Viewport limit;
        // End-exclusive: offset 1,1 covers x 1-4, y 1-3; the limit keeps x 2-3, y 0-2, leaving 2,1
        // to 4,3.
        int firstX, firstY, endX, endY;  // the rectangle that shows the backdrop
    };
    // An 8 x 6 image and a 4 x 3 backdrop.
    const Case cases[] = {
        {"at the corner", 0, 0, false, {}, 0, 0, 4, 3},
        {"offset", 3, 2, false, {}, 3, 2, 7, 5},
        {"partly off the image", 6, -1, false, {}, 6, 0, 8, 2},
        {"cut by its viewport", 1, 1, true, {2, 0, 2, 3}, 2, 1, 4, 3},
        {"viewport elsewhere", 0, 0, true, {5, 4, 3, 2}, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        Camera cam(8, 6);
        cam.setBackground({0, 0, 1});
        // The alpha of 7 must not reach the image, where 255 is expected.
        cam.setBackdrop(std::make_shared<Raster>(4, 3, Rgba{255, 255, 0, 7}));
        cam.setBackdropOffset(c.offX, c.offY);
        if (c.limited) cam.setBackdropViewport(c.limit.x, c.limit.y, c.limit.width, c.limit.height);
        cam.clear();
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x) {
                bool inside = x >= c.firstX && x < c.endX && y >= c.firstY && y < c.endY;
                EXPECT_EQ(cam.image().pixel(x, y), inside ? bd : bg) << c.name << " at " << x << "," << y;
            }
    }
}
