#include "core/engine/CoordinateTransforms.h"

#include "core/base/EngineErrors.h"
#include "core/base/GeomLib.h"
#include "core/language/InterpreterState.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

AxisVector Vec(double x, double y, double z, double a, unsigned mask, int kind = CoordAbsolute)
{
    AxisVector v{};
    double values[kMaxAxes] = {x, y, z, a};
    SetAxisVector(&v, values, mask, kind);
    return v;
}

// A four-axis inch state with tool offsets on Z and no transforms.
void Init(InterpreterState& s)
{
    s = InterpreterState{};
    s.axisCount = 4;
    s.axisMask = 0xF;
}

class Transforms : public ::testing::Test {
protected:
    void SetUp() override { Init(s); }
    InterpreterState s;
};

constexpr double kEps = 1e-9;

TEST_F(Transforms, G92ShiftMovesTheOriginToTheCurrentPosition)
{
    s.coordSystems = {{0.5, 0, 0, 0}, {2, 0, 0, 0}};
    s.coordSystemCount = 2;
    InterpSelectCoordSystem(s, 0);  // same index: nothing changes
    EXPECT_DOUBLE_EQ(s.totalOffset[0], 0.0);
    s.totalOffset[0] = 0.5;          // coordinate system 0 in force

    // G92 X0 at machine X 5: the program's X0 in machine coordinates is the current origin.
    AxisVector origin = Vec(0, 0, 0, 0, 1);
    ToMachineCoords(s, &origin, nullptr);
    const double current[kMaxAxes] = {5, 0, 0, 0};
    InterpSetG92Offset(s, &origin, current);
    EXPECT_DOUBLE_EQ(origin.values[0], 4.5);           // the vector returns the G92 shift
    EXPECT_DOUBLE_EQ(InterpGetTotalOffset(s)[0], 5.0);  // coordinate system 0.5 + shift 4.5

    AxisVector x1 = Vec(1, 0, 0, 0, 1);
    ToMachineCoords(s, &x1, nullptr);
    EXPECT_DOUBLE_EQ(x1.values[0], 6.0);
    EXPECT_EQ(x1.kind & 0xF, CoordMachine);

    // Switching the coordinate system changes the total by the difference of the two entries only.
    InterpSelectCoordSystem(s, 1);
    EXPECT_DOUBLE_EQ(InterpGetTotalOffset(s)[0], 5.0 + 2.0 - 0.5);
    EXPECT_DOUBLE_EQ(InterpGetG92Offset(s)[0], 4.5);
    // An index outside the machine's table is ignored rather than read.
    InterpSelectCoordSystem(s, 7);
    InterpSelectCoordSystem(s, -1);
    EXPECT_EQ(s.coordSystem, 1);
    EXPECT_DOUBLE_EQ(InterpGetTotalOffset(s)[0], 6.5);
}

TEST_F(Transforms, ScalingAboutACentreAndIncrementalMoves)
{
    AxisVector centre = Vec(1, 0, 0, 0, 0xF, CoordMachine);
    const double factors[kMaxAxes] = {2, 1, 1, 1};
    ASSERT_EQ(SetScaling(s, &centre, factors), 0);
    EXPECT_EQ(InterpGetScaleMask(s), 1u);

    AxisVector x3 = Vec(3, 0, 0, 0, 1);
    ToMachineCoords(s, &x3, nullptr);
    EXPECT_DOUBLE_EQ(x3.values[0], 5.0);

    s.blockStart[0] = 10;
    AxisVector inc = Vec(1, 0, 0, 0, 1, CoordIncremental);
    ToMachineCoords(s, &inc, nullptr);
    EXPECT_DOUBLE_EQ(inc.values[0], 12.0);  // block start + 2

    ClearScaling(s);
    EXPECT_EQ(InterpGetScaleMask(s), 0u);
    EXPECT_DOUBLE_EQ(ScaleFactor(s, 0), 1.0);
}

TEST_F(Transforms, ScaleFactorsAndPlaneFlags)
{
    AxisVector origin = Vec(0, 0, 0, 0, 0xF, CoordMachine);
    struct Case {
        double k[kMaxAxes];
        int result;
        unsigned scaled, mirrored;
        bool xyDiffer, xyMirrored, zxMirrored;
    } cases[] = {
        {{0.00005, 1, 1, 1}, ErrScaleTooSmall, 0, 0, false, false, false},
        {{1, 1, -0.00009, 1}, ErrScaleTooSmall, 0, 0, false, false, false},
        {{1, 1, 1, 1}, 0, 0, 0, false, false, false},              // nothing scaled: scaling stays off
        {{2, 2, 1, 1}, 0, 3, 0, false, false, false},
        {{2, 3, 1, 1}, 0, 3, 0, true, false, false},
        {{-2, 2, 1, 1}, 0, 3, 1, false, true, true},                // magnitudes equal, one mirrored
        {{-1, -1, 1, 1}, 0, 3, 3, false, false, true},              // two mirrors cancel in XY
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.k[0]);
        SCOPED_TRACE(c.k[1]);
        Init(s);
        EXPECT_EQ(SetScaling(s, &origin, c.k), c.result);
        EXPECT_EQ(InterpGetScaleMask(s), c.scaled);
        EXPECT_EQ(s.transforms.scaling.mirroredMask & c.scaled, c.mirrored);
        EXPECT_EQ(PlaneScalesDiffer(s, 0), c.xyDiffer);
        EXPECT_EQ(IsPlaneMirrored(s, 0), c.xyMirrored);
        EXPECT_EQ(IsPlaneMirrored(s, 1), c.zxMirrored);
    }
}

TEST_F(Transforms, RotationKeepsTheUnrotatedPositionOfAxesNotGiven)
{
    AxisVector centre = Vec(0, 0, 0, 0, 3, CoordMachine);
    ASSERT_EQ(SetRotation(s, &centre, 90, 0), 0);

    AxisVector a = Vec(1, 0, 0, 0, 1);
    ToMachineCoords(s, &a, nullptr);
    EXPECT_NEAR(a.values[0], 0.0, kEps);
    EXPECT_NEAR(a.values[1], 1.0, kEps);

    AxisVector b = Vec(0, 2, 0, 0, 2);
    TransformToMachine(s, &b);
    EXPECT_EQ(b.mask & 3, 3);
    EXPECT_NEAR(b.values[0], -2.0, kEps);
    EXPECT_NEAR(b.values[1], 1.0, kEps);

    // The centre memory is separate: an arc centre with only Y uses the last arc centre, not the end point.
    AxisVector c = Vec(0, 2, 0, 0, 2);
    TransformToMachineNoPolar(s, &c);
    EXPECT_NEAR(c.values[0], -2.0, kEps);
    EXPECT_NEAR(c.values[1], 0.0, kEps);

    // An angle of 360 is no rotation.
    SetRotation(s, &centre, 360, 0);
    AxisVector d = Vec(3, 4, 0, 0, 3);
    TransformToMachine(s, &d);
    EXPECT_NEAR(d.values[0], 3.0, kEps);
    EXPECT_NEAR(d.values[1], 4.0, kEps);
}

TEST_F(Transforms, PolarCoordinates)
{
    SetPolarMode(s, 0);
    AxisVector a = Vec(2, 90, 0, 0, 3);
    ToMachineCoords(s, &a, nullptr);
    EXPECT_NEAR(a.values[0], 0.0, kEps);
    EXPECT_NEAR(a.values[1], 2.0, kEps);

    // An angle alone keeps the radius and turns about the pole (the origin here).
    AxisVector b = Vec(0, 180, 0, 0, 2);
    ToMachineCoords(s, &b, nullptr);
    EXPECT_EQ(b.mask & 3, 3);
    EXPECT_NEAR(b.values[0], -2.0, kEps);
    EXPECT_NEAR(b.values[1], 0.0, kEps);

    // Incremental angle adds to the current one.
    AxisVector c = Vec(0, -90, 0, 0, 2, CoordIncremental);
    ToMachineCoords(s, &c, nullptr);
    EXPECT_NEAR(c.values[0], 0.0, kEps);
    EXPECT_NEAR(c.values[1], 2.0, kEps);

    // Without polar mode the no-polar variant and the full one agree; in millimetres X, Y, Z are converted.
    ClearPolarMode(s);
    s.units = 1;
    AxisVector d = Vec(25.4, 50.8, 254, 90, 0xF);
    ToMachineCoordsNoPolar(s, &d, nullptr);
    EXPECT_NEAR(d.values[0], 1.0, kEps);
    EXPECT_NEAR(d.values[1], 2.0, kEps);
    EXPECT_NEAR(d.values[2], 10.0, kEps);
    EXPECT_NEAR(d.values[3], 90.0, kEps);
}

TEST_F(Transforms, MachineVectorsAndReferenceFilling)
{
    s.totalOffset[0] = 1;
    s.totalOffset[1] = 2;
    AxisVector m = Vec(7, 8, 9, 0, 7, CoordMachine);
    TransformToMachine(s, &m);
    EXPECT_DOUBLE_EQ(m.values[0], 7.0);

    AxisVector ref = Vec(5, 6, 0, 0, 0xF);
    AxisVector v = Vec(1, 0, 0, 0, 1);
    ToMachineCoords(s, &v, &ref);
    EXPECT_EQ(v.mask, 1);
    EXPECT_DOUBLE_EQ(v.values[0], 2.0);
    EXPECT_DOUBLE_EQ(v.values[1], 6.0);  // filled from the reference, kept as it is, not named

    // Under rotation a vector naming one plane axis moves on both.
    AxisVector centre = Vec(0, 0, 0, 0, 0xF, CoordMachine);
    SetRotation(s, &centre, 90, 0);
    AxisVector r = Vec(1, 0, 0, 0, 1);
    ToMachineCoords(s, &r, &ref);
    EXPECT_EQ(r.mask, 3);
}

// Independent reference: offsets, then a scaling and a rotation about their centres as affine matrices, then
// the tool length taken back out.
struct Composed {
    int plane;
    double angle;
    double rotCentre[3];
    double factors[3];
    double scaleCentre[3];
    double g92Shift[3];
    double toolLength;  // mode 2 (plus)
    int units;
    double point[3];
};

Vec3 Reference(const Composed& c, const std::array<double, kMaxAxes>& cs)
{
    const double unit = c.units ? 25.4 : 1.0;
    // Scaling and rotation act about points that include the tool length; the result does not.
    Vec3 p{c.point[0] / unit + cs[0] + c.g92Shift[0], c.point[1] / unit + cs[1] + c.g92Shift[1],
           c.point[2] / unit + cs[2] + c.g92Shift[2]};
    Mat34 scale, rot;
    Vec3 sc{c.scaleCentre[0], c.scaleCentre[1], c.scaleCentre[2]};
    Mat34ScaleAbout(&sc, c.factors[0], c.factors[1], c.factors[2], &scale);
    const Vec3 axes[3] = {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}};
    Vec3 rc{c.rotCentre[0], c.rotCentre[1], c.rotCentre[2]};
    RotationAboutAxisAngle(&rc, &axes[c.plane], c.angle * std::acos(-1.0) / 180.0, &rot);
    Vec3 out;
    Mat34Transform(&p, &scale, &out);
    Mat34Transform(&out, &rot, &p);
    p.z -= c.toolLength;
    return p;
}

TEST(TransformsComposed, RotationScalingG92AndToolLengthAgreeWithAffineMatrices)
{
    const std::vector<std::array<double, kMaxAxes>> table = {{0, 0, 0, 0}, {1.25, -0.5, -2, 0}};
    const Composed cases[] = {
        {0, 30, {1, 2, 0}, {2, 2, 1}, {0.5, 0.5, 0}, {-3, 1, 0}, 1.5, 0, {1, 2, -0.25}},
        {0, -135, {0, 0, 0}, {-1, 1, 1}, {2, 0, 0}, {0, 0, 0.5}, 2.0, 0, {0.3, -0.7, 1}},
        {1, 45, {0.2, 0, 1}, {1, 1, 0.5}, {0, 0, -1}, {1, 1, 1}, 0.75, 0, {2, 3, -1}},
        {2, 200, {0, 1, -1}, {3, 0.5, 2}, {1, 1, 1}, {0.1, 0.2, 0.3}, 1.0, 1, {25.4, -12.7, 5.08}},
        {0, 90, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {0, 0, 0}, 0.0, 0, {1, 0, 0}},
    };
    for (const Composed& c : cases) {
        SCOPED_TRACE(c.angle);
        InterpreterState s;
        Init(s);
        s.units = c.units;
        s.coordSystems = table;
        s.coordSystemCount = 2;
        InterpSelectCoordSystem(s, 1);
        // A G92 shift g: the current machine position p made the program point p - total - g.
        AxisVector g92 = Vec(0, 0, 0, 0, 7, CoordMachine);
        const double current[kMaxAxes] = {4, 5, 6, 0};
        for (int i = 0; i < 3; ++i) g92.values[i] = current[i] - c.g92Shift[i];
        InterpSetG92Offset(s, &g92, current);
        InterpSetToolLengthOffset(s, 2, c.toolLength, 4);

        AxisVector sc = Vec(c.scaleCentre[0], c.scaleCentre[1], c.scaleCentre[2], 0, 7, CoordMachine);
        const double k[kMaxAxes] = {c.factors[0], c.factors[1], c.factors[2], 1};
        ASSERT_EQ(SetScaling(s, &sc, k), 0);
        AxisVector rc = Vec(c.rotCentre[0], c.rotCentre[1], c.rotCentre[2], 0, 7, CoordMachine);
        ASSERT_EQ(SetRotation(s, &rc, c.angle, c.plane), 0);

        AxisVector v = Vec(c.point[0], c.point[1], c.point[2], 0, 7);
        ToMachineCoords(s, &v, nullptr);
        const Vec3 want = Reference(c, table[1]);
        EXPECT_NEAR(v.values[0], want.x, 1e-9);
        EXPECT_NEAR(v.values[1], want.y, 1e-9);
        EXPECT_NEAR(v.values[2], want.z, 1e-9);
    }
}

TEST(TransformsComposed, ToolLengthModesKeepTheTotalTheSumOfItsParts)
{
    InterpreterState s;
    Init(s);
    s.totalOffset[2] = 1.0;  // coordinate system and G92
    struct Step {
        int mode;
        double x, offset, total;
    } steps[] = {{2, 0.5, 0.5, 0.5}, {1, 0.25, -0.25, 1.25}, {3, 2, 2, -1}, {0, 9, 0, 1}};
    for (const Step& st : steps) {
        InterpSetToolLengthOffset(s, st.mode, st.x, 4);
        EXPECT_DOUBLE_EQ(s.lengthOffset[2], st.offset);
        EXPECT_DOUBLE_EQ(s.totalOffset[2], st.total);
        EXPECT_EQ(s.lengthOffsetMode, st.mode);
        AxisVector z = Vec(0, 0, 0, 0, 4);
        ToMachineCoords(s, &z, nullptr);
        EXPECT_DOUBLE_EQ(z.values[2], st.total);
    }
}

}  // namespace
