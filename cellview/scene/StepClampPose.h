#pragma once
// The pose of one step-clamp set (a stud, a step clamp resting on the stock and on a step block, a tee nut and a
// clamping nut): which step of the block the clamp's tail rests on, its tilt, the stud that fits and where the
// stud sits in the clamp's slot. The Kavmill's cell and its clamp dialog and the router's cell and its clamp
// dialog pose their sets with it; what differs between them is in PoseOptions.
//
//   StepClampInput in{clampSize, blockSize, stockTop, closed, shift};
//   if (auto pose = PoseStepClamp(in, kKavmillCellPose)) ... pose->tilt, pose->stud ...
//   else ...  // a clamp or block size outside 0..2: the set is skipped (and only that set)
//
// Lengths in metres, the tilt in degrees.
#include <optional>

struct StepClampInput {
    int clampSize = 0;        // 0 small, 1 medium, 2 large step clamp
    int blockSize = 1;        // 0 small, 1 medium, 2 large step block
    double stockTop = 0;      // stock height + spacer height over the table
    bool closed = true;       // the clamp rests on the stock
    double shift = 0;         // the stud's place in the slot beyond its start, in the unit of shiftToMetres
};

struct PoseOptions {
    // The clamped height gets half a millimetre of play when the block can reach the stock (the dialogs and the
    // router's cell); without it, the stock height as it is.
    bool halfMillimetrePlay = false;
    // An open clamp rests on step 1 (the Kavmill's and the router's cells); the dialogs ignore the flag.
    bool openRestsOnStepOne = true;
    // What the stored shift is: 1 for metres, 0.0254 for inches.
    double shiftToMetres = 1;
    // The stud's slot position starts at the slot start and the shift is laid on later (the router's dialog);
    // otherwise the shift is part of it, held to the slot's end.
    bool shiftAppliedLater = false;
};

inline constexpr PoseOptions kKavmillCellPose{false, true, 1, false};
inline constexpr PoseOptions kKavmillDialogPose{true, false, 1, false};
inline constexpr PoseOptions kRouterCellPose{true, true, 0.0254, false};
inline constexpr PoseOptions kRouterDialogPose{true, false, 0.0254, true};

struct StepClampPose {
    double blockHeight = 0;              // C
    double length = 0, thickness = 0;    // L and F of the clamp
    double slotNear = 0, slotFar = 0;    // N and T: bounds of the stud's place in the slot
    double clamped = 0;                  // E: the height the clamp's nose rests at (0 on step 1)
    int step = 1;                        // s: the step of the block the tail rests on
    double along = 0, up = 0;            // h and v: the step's place on the block
    double tilt = 0;                     // degrees about the clamp's z
    double stud = 0;                     // length of the stud that fits; 0 when none is long enough
    double slotStart = 0, slotEnd = 0;   // t and r
    double slot = 0;                     // u: the stud's place in the slot
};

// None for a clamp or block size outside 0..2, whose set cannot be posed (the caller skips it).
std::optional<StepClampPose> PoseStepClamp(const StepClampInput& input, const PoseOptions& options);

// A stored step clamp or step block size (0 small, 1 medium, 2 large), or the fallback for a size the kit has not:
// the clamp dialogs show and build what they read, so a hand-edited size cannot leave a place in use with no clamp.
inline int KitSizeOr(int size, int fallback) { return size >= 0 && size <= 2 ? size : fallback; }

// The kit's stud lengths (2, 3.5, 4, 5, 6, 7 and 8 inches) in metres, shortest first.
inline constexpr double kStudLengths[] = {0.0508, 0.0889, 0.1016, 0.127, 0.1524, 0.1778, 0.2032};
