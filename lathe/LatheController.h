#pragma once
// The lathe builds of the two controllers. Both keep the core controllers' set-up and then put the lathes' own
// parts in place:
//
//   simulated   the manual tool change of kind 57 without the mills' retract and approach moves
//   stepper     the lathe card (threading and the turret's channel, lathe/LatheStepperCard.h); hooks 8 (jog, two
//               axes), 23 (limit switches: with the turret, input 3 is axis 1's negative limit and input 2 axis 0's
//               positive one; without it the mills' mapping); the move handler of kinds 3 and 4 that runs the
//               threading passes; the manual tool change of kind 57 as on the simulated lathe
//
// The lathe models differ in a few of these (the thread base, the jog limit, the limit inputs, hooks of their own):
// a LatheModel says how.

#include "core/context/ControllerHooks.h"
#include "core/controllers/StepperController.h"

#include <cstdint>
#include <memory>
#include <string>

struct MachineContext;
struct BlockLink;

struct LatheModel {
    const char* name = "Zorlathe";
    double threadBase = 2304.0;
    // The jog while the reference-point wizard is open goes at "FeedIn1" at most.
    bool jogFeedLimitInWizard = true;
    // With the turret, inputs 2 and 3 are the limit switches of single axes.
    bool turretLimitInputs = true;
    // The model's own card (null: the lathe card with threadBase).
    std::unique_ptr<CStepperCard> (*makeCard)(MachineContext* context, const StepperSettings& settings,
                                              plat::Clock& clock, const std::string& device, double threadBase,
                                              double multiplier) = nullptr;
    // Called at the end of the lathe's stepper set-up with its hook table: the model's own hooks and handlers.
    void (*stepperSetUp)(MachineContext* context, ControllerHooks& hooks) = nullptr;
};

// Registers the lathe builds of both controllers (over the core's, which it registers first) and the lathe's
// kind-57 step as the build's own.
void InstallLatheControllers(const LatheModel& model);
const LatheModel& CurrentLatheModel();

// The hooks and handlers of the lathe stepper controller.
int LatheJogHook(MachineContext* context, std::uint32_t mask, std::uint32_t directions);
int LatheLimitHook(MachineContext* context);
int LatheMoveHandler(void* context, BlockLink* item, int phase);
// The lathe's kind-57 step: feed override and tool-change mark held, the spindle off, the operator's prompt, the
// spindle on again, the override and mark back, and a feed move to the line's end point when it named one.
int LatheToolChangeStep(void* engine, BlockLink* item, int phase);
