#include "cellview/scene/StepClampPose.h"

#include <cmath>

namespace {

constexpr double kStepRise = 0.0027;   // each step of a block rises this much
constexpr double kStepRun = 0.0017;    // and sits this much further along
constexpr double kRadiansPerDegree = 0.0174532;

struct ClampSize {
    double length, thickness, slotNear, slotFar;
};
constexpr ClampSize kClamps[] = {{0.0572, 0.0125, 0.0211, 0.015}, {0.0935, 0.016, 0.026, 0.03}, {0.1438, 0.019, 0.03, 0.059}};
constexpr double kBlocks[] = {0.027, 0.0432, 0.0972};

bool ValidSize(int size) { return size >= 0 && size <= 2; }

}  // namespace

std::optional<StepClampPose> PoseStepClamp(const StepClampInput& in, const PoseOptions& options)
{
    // A size the kit does not have would give a clamp of no length (a tilt of NaN) and a shape that is not there.
    if (!ValidSize(in.clampSize) || !ValidSize(in.blockSize)) return std::nullopt;
    StepClampPose p;
    const ClampSize& clamp = kClamps[in.clampSize];
    p.blockHeight = kBlocks[in.blockSize];
    p.length = clamp.length;
    p.thickness = clamp.thickness;
    p.slotNear = clamp.slotNear;
    p.slotFar = clamp.slotFar;

    const bool reachable = in.stockTop <= p.blockHeight - kStepRise;
    double e = reachable ? in.stockTop + (options.halfMillimetrePlay ? 0.0005 : 0) : 0;
    const bool open = options.openRestsOnStepOne && !in.closed;
    if (open) e = 0;
    p.step = 1 + int(std::trunc(e / kStepRise));
    p.along = kStepRun * p.step;
    p.up = kStepRise * p.step;
    if (p.length - p.slotNear - 0.0048 < p.along) {
        p.step = 1;
        p.along = kStepRun;
        p.up = kStepRise;
        e = 0;
    }
    p.clamped = e;
    p.tilt = std::asin((e - p.up) / p.length) / kRadiansPerDegree;

    const double need = p.up + 0.01 + p.thickness + 0.003;
    for (double stud : kStudLengths)
        if (stud > need) {
            p.stud = stud;
            break;
        }

    p.slotEnd = p.length - p.slotNear - p.along;
    p.slotStart = std::max(p.slotFar - p.along, 0.005);
    if (options.shiftAppliedLater)
        p.slot = p.slotEnd < p.slotStart ? p.slotEnd : p.slotStart;
    else
        p.slot = std::min(in.shift * options.shiftToMetres + p.slotStart, p.slotEnd);
    return p;
}
